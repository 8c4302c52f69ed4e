// Entry of the quickop plug-in: the quick operator menu. The root menu is
// not part of this build yet: the entry returns at once and the front end
// carries on.
extern "C" int __EntryPoint()
{
    return 0;
}
