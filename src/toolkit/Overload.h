#pragma once

namespace zv {

// Builds one visitor for std::visit from several lambdas.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace zv
