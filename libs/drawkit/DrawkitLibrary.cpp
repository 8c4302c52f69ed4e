// libdrawkit: the core library shared by the front end, the game modules and
// the operator plug-ins. Its parts live in the sub-folders; this file only
// names the build so that a loaded library can be told apart in a dump.
extern "C" const char* DrawkitBuild()
{
    return "drawkit " __DATE__;
}
