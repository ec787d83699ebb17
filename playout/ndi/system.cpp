// The process's NDI binding: the runtime looked for in the search list.
#include "playout/ndi/binding.h"
#include "playout/ndi/search.h"

namespace playout {

ndiBinding& systemNDI() {
  static auto* r = new ndi::Runtime(ndi::candidates);  // never destroyed: sources may outlive static destruction
  return *r;
}

}  // namespace playout
