// Compiled as core code by a test that expects this to fail: the core cannot see SDL.
#include <SDL2/SDL.h>
