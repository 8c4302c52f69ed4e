// A shared object that loads but has no entry.
extern "C" int SomethingElse()
{
    return 7;
}
