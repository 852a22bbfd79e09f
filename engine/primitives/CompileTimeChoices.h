#pragma once

// Run-time choices as compile-time arguments: withConstants (body, choices...)
// calls body once, with one std::integral_constant per choice that holds the
// value the choice has. A bool gives std::bool_constant; UpTo<Max> { value }, for
// a value in 0 .. Max, gives std::integral_constant<int, value>. The body is
// compiled for every combination, so it skips with `if constexpr` the ones its
// caller never makes; the value a template argument gets is always the value
// the caller had, never a hand-made key.

#include <cassert>
#include <type_traits>
#include <utility>

namespace lustre::dsp
{
template <int Max>
struct UpTo
{
    int value;
};

template <typename Body>
void withConstants (Body&& body);
template <typename Body, typename... Rest>
void withConstants (Body&& body, bool first, Rest... rest);
template <typename Body, int Max, typename... Rest>
void withConstants (Body&& body, UpTo<Max> first, Rest... rest);

namespace compiletime
{
    // Calls body with the constant among Values that equals value.
    template <typename Body, int... Values>
    void withConstantOf (int value, Body&& body, std::integer_sequence<int, Values...>)
    {
        assert (value >= 0 && value < static_cast<int> (sizeof...(Values)));
        (void) ((value == Values && (body (std::integral_constant<int, Values> {}), true)) || ...);
    }
}   // namespace compiletime

template <typename Body>
void withConstants (Body&& body)
{
    body();
}

template <typename Body, typename... Rest>
void withConstants (Body&& body, bool first, Rest... rest)
{
    const auto withFirst = [&] (auto constant)
    { withConstants ([&] (auto... more) { body (constant, more...); }, rest...); };
    if (first)
        withFirst (std::true_type {});
    else
        withFirst (std::false_type {});
}

template <typename Body, int Max, typename... Rest>
void withConstants (Body&& body, UpTo<Max> first, Rest... rest)
{
    compiletime::withConstantOf (
        first.value, [&] (auto constant) { withConstants ([&] (auto... more) { body (constant, more...); }, rest...); },
        std::make_integer_sequence<int, Max + 1> {});
}
}   // namespace lustre::dsp
