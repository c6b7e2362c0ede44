#pragma once
// A control array as the game code holds it: the controls Base(0)..Base(N-1) of one
// window, made together where the window is defined and reached by index.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/window_model.h"

namespace zindle::platform {

template <int N>
class ControlArray {
public:
    // Adds Base(0)..Base(N-1) to the window, on top of its stacking order.
    ControlArray(Window& window, const std::string& base, ControlKind kind) {
        for (int i = 0; i < N; ++i) items_[static_cast<std::size_t>(i)] = &window.Add(base, kind, i);
    }

    // Controls made one by one (their window interleaves them with others).
    explicit ControlArray(const std::array<Control*, static_cast<std::size_t>(N)>& controls) : items_(controls) {}

    static constexpr int size() { return N; }

    // The control of index i; an index outside the array is a fault of the caller.
    Control& operator[](int i) const {
        if (i < 0 || i >= N) throw std::logic_error("no control " + items_[0]->Base() + "(" + std::to_string(i) + ")");
        return *items_[static_cast<std::size_t>(i)];
    }

    // The index of `c` in the array; -1 when it is none of its controls.
    int IndexOf(const Control* c) const {
        for (int i = 0; i < N; ++i) {
            if (items_[static_cast<std::size_t>(i)] == c) return i;
        }
        return -1;
    }
    bool Contains(const Control* c) const { return IndexOf(c) >= 0; }

    class Iterator {
    public:
        explicit Iterator(Control* const* at) : at_(at) {}
        Control& operator*() const { return **at_; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Control* const* at_;
    };
    Iterator begin() const { return Iterator(items_.data()); }
    Iterator end() const { return Iterator(items_.data() + N); }

private:
    std::array<Control*, static_cast<std::size_t>(N)> items_{};
};

}  // namespace zindle::platform
