// Tests only: a Request whose body is a given text, as the server hands it to an operation.
#pragma once

#include <string>
#include <string_view>

#include "app/request.h"

namespace app {

class testRequest {
 public:
  explicit testRequest(std::string body, std::string path = "/", Params params = {})
      : body_(std::move(body)), reader_([this](const BodyReceiver& receive) { return receive(body_); }) {
    head_.path = std::move(path);
    head_.params = std::move(params);
  }
  testRequest(const testRequest&) = delete;
  // The request an operation takes; read once.
  Request request() const { return Request(head_, &reader_); }

 private:
  std::string body_;
  RequestHead head_;
  BodyReader reader_;
};

}  // namespace app
