// The binding on a build without the NDI library: every search finds no runtime.
#include "playout/ndi_binding.h"

namespace playout {

namespace {

class missingNDI : public ndiBinding {
 public:
  core::Result<std::string> Load() override { return core::fail(kNDIMissing); }
  core::Result<std::shared_ptr<ndiSender>> NewSender(const std::string&) override { return core::fail(kNDIMissing); }
};

}  // namespace

ndiBinding& systemNDI() {
  static missingNDI b;
  return b;
}

}  // namespace playout
