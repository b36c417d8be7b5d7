// The composer of the fixture tree, above every effect.
#pragma once

void ComposeFrame();
