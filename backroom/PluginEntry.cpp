// Entry of the operator plug-ins. The operator menus are not part of this
// build yet: the entry returns at once and the front end carries on.
extern "C" int __EntryPoint()
{
  return 0;
}
