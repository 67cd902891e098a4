#pragma once

#include <exception>
#include <optional>

//! The status of a failed request that was an HTTP refusal; none for every other failure.
std::optional<int> httpStatus(const std::exception_ptr& failure);
