// Fuzz builds only. Clang 14 cannot compile libstdc++ 12's <expected> (it
// needs constrained special members that Clang gained in version 16), so the
// fuzzer build force-includes this small stand-in with the members the game
// uses. It claims <expected>'s include guard, so the real header is skipped.
// The regular build (g++) never sees this file.
#pragma once

#if defined(__clang__) && __clang_major__ < 16 && !defined(_GLIBCXX_EXPECTED)
#define _GLIBCXX_EXPECTED 1
// The C++23 value from before the monadic members such as and_then and transform, which this class
// does not have, so feature tests do not expect them.
#define __cpp_lib_expected 202202L

#include <exception>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace std {

// Declared first because the void specialisation below has to be complete before the general
// template can derive from it.
template <class E>
class bad_expected_access;

// A base that does not depend on the error type, so one handler can catch a bad access from every
// expected.
template <>
class bad_expected_access<void> : public exception {
 public:
  const char* what() const noexcept override { return "bad access to std::expected without expected value"; }
};

template <class E>
class bad_expected_access : public bad_expected_access<void> {
 public:
  explicit bad_expected_access(E e) : e_(std::move(e)) {}
  const E& error() const& noexcept { return e_; }
  E& error() & noexcept { return e_; }

 private:
  E e_;
};

// The explicit default constructor stops a bare {} from turning into this tag by accident.
struct unexpect_t {
  explicit unexpect_t() = default;
};
inline constexpr unexpect_t unexpect{};

// Wraps an error so that an expected can tell it from a value, even where T and E are the same
// type: with expected<int, int>, returning 5 is a value and returning unexpected(5) is an error.
template <class E>
class unexpected {
 public:
  // The constraints keep this forwarding constructor from taking over copies and moves of
  // unexpected itself, or calls meant for the in_place_t overload below.
  template <class Err = E>
    requires(!is_same_v<remove_cvref_t<Err>, unexpected> && !is_same_v<remove_cvref_t<Err>, in_place_t> &&
             is_constructible_v<E, Err>)
  constexpr explicit unexpected(Err&& e) : e_(std::forward<Err>(e)) {}
  template <class... Args>
  constexpr explicit unexpected(in_place_t, Args&&... args) : e_(std::forward<Args>(args)...) {}
  constexpr unexpected(const unexpected&) = default;
  constexpr unexpected(unexpected&&) = default;

  constexpr const E& error() const& noexcept { return e_; }
  constexpr E& error() & noexcept { return e_; }
  constexpr E&& error() && noexcept { return std::move(e_); }

  template <class E2>
  friend constexpr bool operator==(const unexpected& a, const unexpected<E2>& b) {
    return a.error() == b.error();
  }

 private:
  E e_;
};
// Deduces from a by-value parameter, so unexpected("x") holds a const char* and not an array.
template <class E>
unexpected(E) -> unexpected<E>;

// Lets expected's converting constructor and assignment turn away an unexpected, which must go to
// the overloads that store an error.
template <class T>
struct __tw_is_unexpected : false_type {};
template <class E>
struct __tw_is_unexpected<unexpected<E>> : true_type {};

// Holds a T or an E in one union, with has_ telling which one is alive. Each constructor sets has_
// and builds the matching member; each assignment ends the old member's life before building the
// new one. A new member function has to keep has_ and the live member in step.
template <class T, class E>
class expected {
 public:
  using value_type = T;
  using error_type = E;
  using unexpected_type = unexpected<E>;

  constexpr expected()
    requires is_default_constructible_v<T>
      : has_(true) {
    std::construct_at(std::addressof(v_));
  }
  // has_ is initialised first, being declared before the union, and then picks which member to
  // build. Until construct_at runs neither member exists, so plain assignment to v_ or e_ would be
  // wrong here.
  constexpr expected(const expected& o) : has_(o.has_) {
    if (has_) std::construct_at(std::addressof(v_), o.v_);
    else std::construct_at(std::addressof(e_), o.e_);
  }
  // The source keeps its has_ and still holds a moved-from value or error, which its own
  // destructor ends. The noexcept condition matters to containers such as vector, which move
  // elements on growth only if that cannot throw or no copy is possible.
  constexpr expected(expected&& o) noexcept(is_nothrow_move_constructible_v<T> &&
                                            is_nothrow_move_constructible_v<E>)
      : has_(o.has_) {
    if (has_) std::construct_at(std::addressof(v_), std::move(o.v_));
    else std::construct_at(std::addressof(e_), std::move(o.e_));
  }
  // Accepts anything T can be built from, except the types that have constructors of their own. It
  // is implicit only where U converts to T implicitly: a const char* becomes an expected<string,
  // E> by itself, while an int needs an explicit call for expected<vector<int>, E>.
  template <class U = T>
    requires(!is_same_v<remove_cvref_t<U>, expected> && !is_same_v<remove_cvref_t<U>, in_place_t> &&
             !is_same_v<remove_cvref_t<U>, unexpect_t> && !__tw_is_unexpected<remove_cvref_t<U>>::value &&
             is_constructible_v<T, U>)
  constexpr explicit(!is_convertible_v<U, T>) expected(U&& v) : has_(true) {
    std::construct_at(std::addressof(v_), std::forward<U>(v));
  }
  template <class G>
    requires is_constructible_v<E, const G&>
  constexpr explicit(!is_convertible_v<const G&, E>) expected(const unexpected<G>& u) : has_(false) {
    std::construct_at(std::addressof(e_), u.error());
  }
  // Moves the error out of a temporary, the usual case of returning unexpected(...) from a
  // function; the overload above copies from an lvalue.
  template <class G>
    requires is_constructible_v<E, G>
  constexpr explicit(!is_convertible_v<G, E>) expected(unexpected<G>&& u) : has_(false) {
    std::construct_at(std::addressof(e_), std::move(u).error());
  }
  template <class... Args>
  constexpr explicit expected(in_place_t, Args&&... args) : has_(true) {
    std::construct_at(std::addressof(v_), std::forward<Args>(args)...);
  }
  template <class... Args>
  constexpr explicit expected(unexpect_t, Args&&... args) : has_(false) {
    std::construct_at(std::addressof(e_), std::forward<Args>(args)...);
  }

  constexpr ~expected() { destroy(); }

  constexpr expected& operator=(const expected& o) {
    // Without this check, self-assignment would destroy the very member it is about to copy from.
    if (this != &o) {
      destroy();
      has_ = o.has_;
      if (has_) std::construct_at(std::addressof(v_), o.v_);
      else std::construct_at(std::addressof(e_), o.e_);
    }
    return *this;
  }
  constexpr expected& operator=(expected&& o) noexcept(is_nothrow_move_constructible_v<T> &&
                                                       is_nothrow_move_constructible_v<E>) {
    if (this != &o) {
      destroy();
      has_ = o.has_;
      if (has_) std::construct_at(std::addressof(v_), std::move(o.v_));
      else std::construct_at(std::addressof(e_), std::move(o.e_));
    }
    return *this;
  }
  template <class U = T>
    requires(!is_same_v<remove_cvref_t<U>, expected> && !__tw_is_unexpected<remove_cvref_t<U>>::value &&
             is_constructible_v<T, U>)
  constexpr expected& operator=(U&& v) {
    destroy();
    has_ = true;
    std::construct_at(std::addressof(v_), std::forward<U>(v));
    return *this;
  }
  // Taking the wrapper by value lets one overload serve lvalues and temporaries; the error is then
  // moved out of the local copy.
  template <class G>
  constexpr expected& operator=(unexpected<G> u) {
    destroy();
    has_ = false;
    std::construct_at(std::addressof(e_), std::move(u).error());
    return *this;
  }

  // Ends whichever member is alive, so it also turns an error into a value, and returns the new
  // value for immediate use.
  template <class... Args>
  constexpr T& emplace(Args&&... args) {
    destroy();
    has_ = true;
    std::construct_at(std::addressof(v_), std::forward<Args>(args)...);
    return v_;
  }

  constexpr bool has_value() const noexcept { return has_; }
  constexpr explicit operator bool() const noexcept { return has_; }

  // Neither the arrow nor the star operators check has_. The caller must have tested it first, or
  // use value(), which throws.
  constexpr const T* operator->() const noexcept { return std::addressof(v_); }
  constexpr T* operator->() noexcept { return std::addressof(v_); }
  constexpr const T& operator*() const& noexcept { return v_; }
  constexpr T& operator*() & noexcept { return v_; }
  constexpr T&& operator*() && noexcept { return std::move(v_); }

  constexpr const T& value() const& {
    // The exception carries a copy of the error, so the handler can read it after this object is
    // gone.
    if (!has_) throw bad_expected_access<E>(e_);
    return v_;
  }
  constexpr T& value() & {
    if (!has_) throw bad_expected_access<E>(e_);
    return v_;
  }
  constexpr T&& value() && {
    if (!has_) throw bad_expected_access<E>(e_);
    return std::move(v_);
  }
  // The counterpart of operator*: valid only while has_ is false, and unchecked.
  constexpr const E& error() const& noexcept { return e_; }
  constexpr E& error() & noexcept { return e_; }
  constexpr E&& error() && noexcept { return std::move(e_); }

  // Returns a T by value in both cases, so the fallback is converted to T and the stored value is
  // copied; the rvalue overload below moves it instead.
  template <class U>
  constexpr T value_or(U&& d) const& {
    return has_ ? v_ : static_cast<T>(std::forward<U>(d));
  }
  template <class U>
  constexpr T value_or(U&& d) && {
    return has_ ? std::move(v_) : static_cast<T>(std::forward<U>(d));
  }

  // A value and an error never compare equal, even if T and E are the same type. Only when both
  // sides are in the same state are the contents compared.
  template <class T2, class E2>
  friend constexpr bool operator==(const expected& a, const expected<T2, E2>& b) {
    if (a.has_value() != b.has_value()) return false;
    return a.has_value() ? *a == *b : a.error() == b.error();
  }
  template <class E2>
  friend constexpr bool operator==(const expected& a, const unexpected<E2>& u) {
    return !a.has_value() && a.error() == u.error();
  }

 private:
  // Ends the live member but leaves has_ as it was, so a caller that is not the destructor must
  // set has_ and construct a new member next.
  constexpr void destroy() {
    if (has_) std::destroy_at(std::addressof(v_));
    else std::destroy_at(std::addressof(e_));
  }

  bool has_;
  // Members of a union are neither constructed nor destroyed automatically, hence the construct_at
  // and destroy_at calls throughout.
  union {
    T v_;
    E e_;
  };
};

// The form for operations that yield no value. Success is has_ alone with nothing built in the
// union, so e_ exists exactly while has_ is false and only the error needs constructing or
// destroying.
template <class E>
class expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;
  using unexpected_type = unexpected<E>;

  constexpr expected() noexcept : has_(true) {}
  constexpr expected(const expected& o) : has_(o.has_) {
    if (!has_) std::construct_at(std::addressof(e_), o.e_);
  }
  constexpr expected(expected&& o) noexcept(is_nothrow_move_constructible_v<E>) : has_(o.has_) {
    if (!has_) std::construct_at(std::addressof(e_), std::move(o.e_));
  }
  template <class G>
    requires is_constructible_v<E, const G&>
  constexpr explicit(!is_convertible_v<const G&, E>) expected(const unexpected<G>& u) : has_(false) {
    std::construct_at(std::addressof(e_), u.error());
  }
  template <class G>
    requires is_constructible_v<E, G>
  constexpr explicit(!is_convertible_v<G, E>) expected(unexpected<G>&& u) : has_(false) {
    std::construct_at(std::addressof(e_), std::move(u).error());
  }
  constexpr explicit expected(in_place_t) noexcept : has_(true) {}
  template <class... Args>
  constexpr explicit expected(unexpect_t, Args&&... args) : has_(false) {
    std::construct_at(std::addressof(e_), std::forward<Args>(args)...);
  }
  constexpr ~expected() {
    if (!has_) std::destroy_at(std::addressof(e_));
  }

  constexpr expected& operator=(const expected& o) {
    if (this != &o) {
      // Going from error to success destroys e_ and builds nothing; from success to error it only
      // builds; from error to error the old one is destroyed and a copy of the other built.
      if (!has_) std::destroy_at(std::addressof(e_));
      has_ = o.has_;
      if (!has_) std::construct_at(std::addressof(e_), o.e_);
    }
    return *this;
  }
  constexpr expected& operator=(expected&& o) noexcept(is_nothrow_move_constructible_v<E>) {
    if (this != &o) {
      if (!has_) std::destroy_at(std::addressof(e_));
      has_ = o.has_;
      if (!has_) std::construct_at(std::addressof(e_), std::move(o.e_));
    }
    return *this;
  }
  template <class G>
  constexpr expected& operator=(unexpected<G> u) {
    if (!has_) std::destroy_at(std::addressof(e_));
    has_ = false;
    std::construct_at(std::addressof(e_), std::move(u).error());
    return *this;
  }

  // Switches to success, dropping any stored error first.
  constexpr void emplace() noexcept {
    if (!has_) std::destroy_at(std::addressof(e_));
    has_ = true;
  }

  constexpr bool has_value() const noexcept { return has_; }
  constexpr explicit operator bool() const noexcept { return has_; }
  // Does nothing, but lets generic code write *result whether or not T is void.
  constexpr void operator*() const noexcept {}
  constexpr void value() const& {
    if (!has_) throw bad_expected_access<E>(e_);
  }
  constexpr void value() && {
    // Called on a temporary, so the error can be moved into the exception and not copied.
    if (!has_) throw bad_expected_access<E>(std::move(e_));
  }
  constexpr const E& error() const& noexcept { return e_; }
  constexpr E& error() & noexcept { return e_; }
  constexpr E&& error() && noexcept { return std::move(e_); }

  template <class E2>
  friend constexpr bool operator==(const expected& a, const expected<void, E2>& b) {
    if (a.has_value() != b.has_value()) return false;
    // The states are known to match here, so two successes are equal outright and error() is read
    // only when both hold one.
    return a.has_value() || a.error() == b.error();
  }
  template <class E2>
  friend constexpr bool operator==(const expected& a, const unexpected<E2>& u) {
    return !a.has_value() && a.error() == u.error();
  }

 private:
  bool has_;
  union {
    E e_;
  };
};

}  // namespace std

#endif
