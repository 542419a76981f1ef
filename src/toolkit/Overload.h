#pragma once

namespace zv {

// Builds one visitor for std::visit from several lambdas.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace zv
