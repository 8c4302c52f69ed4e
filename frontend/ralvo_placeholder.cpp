// Keeps libralvo a library of its own while the tournament client has no
// sources in this build.
extern "C" int RalvoPresent()
{
  return 0;
}
