// Reading a command's arguments with the service's decoders, in the order the command declares.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "service/command_args.hpp"
#include "service/json_reader.hpp"

namespace tallora::shell {

/// The arguments of one command. Each read throws `service::ArgumentError` with the shell's
/// argument-error text for a missing or undecodable value; an optional value may be missing or
/// null. Keys the command does not read are ignored; arguments that are no object hold no keys.
class Arguments {
public:
  Arguments(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  template <class T>
  T get(std::string_view key) const {
    return service::required_argument(args_, command_, key, service::JsonRead<T>::read);
  }

  template <class T>
  std::optional<T> optional(std::string_view key) const {
    return service::optional_argument(args_, command_, key, service::JsonRead<T>::read);
  }

private:
  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace tallora::shell
