#pragma once

// The program's windows, for the probes that show each in turn: a maker for
// each, so that a probe makes a window only when the one before is gone.

#include "about/dieabout.h"
#include "app/kestrum.h"
#include "sheets/kestrum2.h"
#include "sheets/kestrum3.h"

#include <functional>
#include <memory>
#include <vector>

inline std::vector<std::function<std::unique_ptr<QWidget>()>> WindowMakers()
{
    return {
        [] { return std::make_unique<Kestrum>(); },
        [] { return std::make_unique<Kestrum2>(); },
        [] { return std::make_unique<Kestrum3>(); },
        [] { return std::make_unique<dieabout>(); },
    };
}
