#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

// The values each parameter dialog hands back to its command, one typed struct
// per operation (the struct declared beside the operation in imaging/). A
// struct is made at its default member values the first time it is asked for.
// Keyed by type, so adding a parameter or an operation recompiles only the
// files that use that operation's header, never the main window.
class ParameterStore {
public:
    template <class Params>
    Params& get() {
        std::shared_ptr<void>& slot = values_[std::type_index(typeid(Params))];
        if (!slot) slot = std::make_shared<Params>();
        return *static_cast<Params*>(slot.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};
