// A module as the loader wants it: an entry and nothing it cannot resolve.
extern "C" int __EntryPoint()
{
    return 7;
}
