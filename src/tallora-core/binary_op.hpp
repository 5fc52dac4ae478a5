// The five binary operators of the expression language.
#pragma once

#include <cstdint>

namespace tallora {

/// A binary operator of the expression tree, in its fixed order.
enum class BinaryOp : std::uint8_t { Add, Subtract, Multiply, Divide, Power };

}  // namespace tallora
