// A module whose file is there but that needs a symbol nobody provides: it
// cannot be loaded with every symbol bound.
extern "C" int korba_test_symbol_nobody_provides();

extern "C" int __EntryPoint()
{
    return korba_test_symbol_nobody_provides();
}
