#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "ai/abstract_tool.h"
#include "ai/tools/descriptors.h"
#include "ai/tools/value_parser.h"
#include "ai/utf8.h"
#include "core/async/event_queue.h"
#include "core/wide_string.h"

namespace varnex::ai::tools {

inline constexpr wstring_view not_an_object_text = u"expected JSON object for parameters";

// What every tool shares: the queue that delivers outputs, the handler and the definition.
// The argument parser is fixed by the parameter types; Derived supplies `call`.
template <name_string Name, typename Derived, typename Fn, typename... Params>
class tool_base : public abstract_tool {
 public:
  using definition_type = tool_def<Name, Params...>;

  tool_base(async::event_queue& queue, Fn handler, const definition_type& definition)
      : queue_(queue), handler_(std::move(handler)), definition_(definition) {}

  const abstract_tool_def& definition() const override { return definition_; }
  wstring name() const override { return from_utf8(Name.view()); }

  async::operation_handle execute(const nlohmann::ordered_json& params,
                                  const callback& done) override {
    auto& self = static_cast<Derived&>(*this);
    if constexpr (sizeof...(Params) == 0) {
      return self.call(done);
    } else {
      wstring error;
      if (!params.is_object()) {
        error = not_an_object_text;
      } else {
        std::tuple<value_t<typename Params::type>...> values;
        if (detail::parse_def_parameters_impl<0>(params, definition_.parameters(), values, error))
          return std::apply([&](auto&... v) { return self.call(done, std::move(v)...); }, values);
      }
      return post_output(done, std::move(error));
    }
  }

 protected:
  // Delivers the output later through the queue; the text travels in the posted action.
  async::operation_handle post_output(const callback& done, wstring output) {
    return post_output(queue_, done, std::move(output));
  }
  static async::operation_handle post_output(async::event_queue& queue, const callback& done,
                                             wstring output) {
    auto text = std::make_shared<wstring>(std::move(output));
    return queue.post_action(
        [done, text] { done(async::async_result<wstring>::success(std::move(*text))); });
  }

  async::event_queue& queue_;
  Fn handler_;
  definition_type definition_;
};

// A tool whose handler takes one value per parameter, in parameter order, and returns the
// output text.
template <name_string Name, typename Fn, typename... Params>
class tool : public tool_base<Name, tool<Name, Fn, Params...>, Fn, Params...> {
  using base = tool_base<Name, tool<Name, Fn, Params...>, Fn, Params...>;

 public:
  using base::base;

  async::operation_handle call(const abstract_tool::callback& done,
                               value_t<typename Params::type>... values) {
    // The handler may destroy this tool along with its owner (a listener of the owner's
    // document, say): nothing of the tool is touched after it returns.
    async::event_queue& queue = this->queue_;
    return base::post_output(queue, done, std::invoke(this->handler_, std::move(values)...));
  }
};

template <name_string Name, typename Fn, typename... Params>
tool(async::event_queue&, Fn, const tool_def<Name, Params...>&) -> tool<Name, Fn, Params...>;

}  // namespace varnex::ai::tools
