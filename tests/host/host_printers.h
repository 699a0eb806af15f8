// Readable failure messages for host calls and answers.
#pragma once

#include <ostream>

#include "engine/platform/host_bridge.h"

namespace mt {

inline void PrintTo(const HostCall& c, std::ostream* os) {
    *os << c.method << "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) *os << (i ? ", " : "") << '"' << c.args[i] << '"';
    *os << ")";
}

inline void PrintTo(const HostCallback& cb, std::ostream* os) {
    *os << cb.object << "." << cb.method << "(\"" << cb.value << "\")";
}

}  // namespace mt
