// Tests only: a Request whose body is a given text, as the server hands it to an operation.
#pragma once

#include <string>

#include <httplib.h>

#include "app/server.h"

namespace app {

class testRequest {
 public:
  explicit testRequest(std::string body, std::string path = "/")
      : body_(std::move(body)),
        reader_([this](httplib::ContentReceiver receive) { return receive(body_.data(), body_.size()); },
                [](httplib::MultipartContentHeader, httplib::ContentReceiver) { return false; }) {
    http_.path = std::move(path);
  }
  testRequest(const testRequest&) = delete;
  // The request an operation takes; read once.
  Request request() const { return Request(http_, &reader_); }

 private:
  std::string body_;
  httplib::Request http_;
  httplib::ContentReader reader_;
};

}  // namespace app
