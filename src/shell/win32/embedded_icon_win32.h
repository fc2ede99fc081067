#pragma once

// The resource number of the program's icon, shared by the resource script
// (src/app/win32/zovan.rc.in) and the code that loads it; a macro, because the resource
// compiler reads only the preprocessor.
#define ZOVAN_ICON_RESOURCE 1
