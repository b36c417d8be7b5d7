// The shell layer of the fixture tree, which the display source below it wrongly includes.
#pragma once
