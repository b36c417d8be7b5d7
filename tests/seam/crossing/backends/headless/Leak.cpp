// A fixture of the include table: the headless backend reaching POSIX outside System.h.
#include "backends/posix/SafeFiles.h"
