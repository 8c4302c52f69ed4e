# The checksum list of the machine's own installed files, in the form the
# diagnostics' checksum test reads: an MD5 digest, two blanks, the file's
# machine-absolute path. Last of the steps, so it sees every file as laid
# out. Left out: whatever the machine itself changes (everything under var/,
# the settings and logs), the service login (a secret the operator replaces)
# and the pictures, which the machine turns into its own sprite files on
# first load and then removes.
DIR=$1
LIST="$DIR/root/checksum"
mkdir -p "$DIR/root" || exit 1
chmod 0700 "$DIR/root"
cd "$DIR" || exit 1
tmp="$LIST.new"
find etc usr -type f \
  ! -name service.login \
  ! -iname '*.pcx' ! -iname '*.jpg' ! -iname '*.tga' ! -iname '*.img' \
  ! -iname '*.flc' ! -iname '*.fli' ! -iname '*.spr' ! -iname '*.bmp' \
  2>/dev/null | LC_ALL=C sort | while IFS= read -r f; do
  sum=$(md5sum < "$f") || exit 1
  printf '%s  /%s\n' "${sum%% *}" "$f"
done > "$tmp" || { rm -f "$tmp"; exit 1; }
chmod 0644 "$tmp"
mv "$tmp" "$LIST"
