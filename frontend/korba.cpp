// korba: the front end of the machine.
#include <cstdio>

int main(int argc, char** argv)
{
  (void)argc;
  (void)argv;
  printf("korba: the menus are not part of this build yet\n");
  return 0;
}
