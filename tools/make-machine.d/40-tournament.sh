# The tournament tables' record cipher key, a setting of the installation.
# Every machine and the tournament service must share it, so a new machine
# gets the long-standing value. Appended to the factory configuration (its
# [factory] section is laid out by an earlier step); a machine that already
# has the section keeps it, so running the layout again changes nothing.
DIR=$1
CFG="$DIR/usr/local/share/orvel/config/factory.cfg"
mkdir -p "$(dirname "$CFG")"
# The file holds the quick-menu code and the record key: its owner alone
# reads it, whichever run of the layout made it.
if [ -f "$CFG" ] && grep -q '^[[:space:]]*\[tournament\]' "$CFG"; then
  chmod 0600 "$CFG"
  exit 0
fi
{
  # Keep the sections apart even when the file does not end in a newline.
  if [ -s "$CFG" ] && [ -n "$(tail -c 1 "$CFG")" ]; then
    echo
  fi
  [ -s "$CFG" ] && echo
  echo '[tournament]'
  echo '# 10 characters; tables written with another key read back as garbage'
  echo 'record_key = K&ppW7dry?'
} >> "$CFG"
chmod 0600 "$CFG"
