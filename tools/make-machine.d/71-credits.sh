# The acknowledgements that the credits screen of the menus scrolls past:
# plain text, one screen line each (an empty line leaves a gap).
DIR=$1
mkdir -p "$DIR/usr/local/share/orvel/config"
cat > "$DIR/usr/local/share/orvel/config/credits.txt" <<'TXT'
korba
The menu and game machine software

Menus, sprite engine and game launching
by the korba engineering team

Built with
Allegro 4 game programming library
FreeType font rendering
Independent JPEG Group's libjpeg
OpenSSL cryptography library
DejaVu fonts

Thank you for playing!
TXT
