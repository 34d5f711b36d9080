#pragma once

namespace seqvet {

// Warnings never change the exit status of a check run; errors do.
enum class Severity { Error, Warning };

}  // namespace seqvet
