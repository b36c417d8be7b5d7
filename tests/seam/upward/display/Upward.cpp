// A display source that reaches up into the shell: the include table must refuse it.
#include "shell/Shell.h"
