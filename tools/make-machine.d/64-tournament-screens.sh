# The tournament menu's texts: the three rules texts the RULES window shows,
# the help texts of the tournament menu and its pop-ups (English only) and
# the disclaimer a new player accepts on the login screen.
# Existing files are kept, so that an operator's own texts survive a re-run.
DIR=$1
RULES="$DIR/usr/local/share/orvel/menugraphics/ralvo"
HELP="$DIR/usr/local/share/orvel/help/english"
mkdir -p "$RULES" "$HELP"

put() { [ -f "$1" ] || cat > "$1"; }

put "$RULES/genrules.txt" <<'TXT'
GENERAL RULES

1. Every play of a tournament game costs the
   tournament price shown on its game button.
2. Your tournament score is the average of your
   five best scores in the tournament.
3. Rankings are kept nationally, by region and
   for this location where the tournament has
   those groups.
4. Equal tournament scores share a rank.
5. A player may hold one handle only.
6. Handles that offend are removed.
7. While a tournament hides its scores, the
   rankings show <HIDDEN> until the reveal date.
8. The rankings are brought up to date at every
   call to the tournament service.
9. Prizes are paid by the location that
   announces them.
10. The tournament service decides every
    question about a score or a ranking.
11. Have fun and play fair.
TXT

put "$RULES/localrules.txt" <<'TXT'
LOCAL RULES

Ask the staff of this location for the local
prizes and the dates of the local finals.
TXT

put "$RULES/48hour.txt" <<'TXT'
48 HOUR CALL-IN RULE

A score counts once this machine has called the
tournament service with it. A machine that has
not called for 48 hours before a tournament
ends may have its last scores left out.
TXT

put "$HELP/nthelp.txt" <<'TXT'
TOURNAMENT MENU

Touch a game button to log in and play that
tournament. RANKINGS lists every tournament,
ANNOUNCEMENTS shows the latest news and RULES
explains how tournaments are scored.
TXT

put "$HELP/ntraloc.txt" <<'TXT'
RANKINGS

Touch a tournament to see its ranking. Use the
arrows to see more tournaments.
TXT

put "$HELP/ntrules.txt" <<'TXT'
RULES

Touch a title to read its rules. Use the arrows
at the right to scroll the text.
TXT

put "$HELP/ntannounce.txt" <<'TXT'
ANNOUNCEMENTS

Touch a picture to see it full screen.
TXT

put "$HELP/ntgame.txt" <<'TXT'
YOUR TOURNAMENT

Touch PLAY to play for your tournament score.
Touch a level to see your best scores there.
RANKINGS shows where you stand.
TXT
put "$RULES/disclaimer.txt" <<'TXT'
TOURNAMENT PLAYER AGREEMENT

By registering you agree that your login
name, your scores and your city and state
may be shown on this machine, on the other
machines of the tournament and in the
rankings of the tournament service.

Your other details are kept by the
tournament service only to reach you
about prizes and are never shown.

Keep your PIN secret: whoever knows your
login name and PIN plays as you.

One registration per player. Players who
register twice or cheat lose their scores
and prizes.

Touch ACCEPT to agree, or DECLINE to leave
without registering.
TXT
exit 0
