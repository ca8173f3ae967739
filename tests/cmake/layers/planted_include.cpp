// A header of the documents library, included from code that is compiled like the core
// library's own files: the layers forbid this, so that build must fail. The same file built
// against the documents library must compile, so the failure can only come from the include
// root.
#include "documents/document.h"
