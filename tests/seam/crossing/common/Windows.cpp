// A fixture of the include table: a core source naming the Windows header.
#include <windows.h>
