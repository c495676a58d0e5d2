/*
 * Keeps named parameters in an unsorted list and finds them by comparing names in turn. Setters
 * add an unknown name, while getters leave the list alone and read it as false or 0. Bools,
 * integers and triggers share one value field, so the same name used as two kinds overwrites
 * itself.
 */
#include "platform/engine/Animator.h"

namespace engine {

Animator::Param& Animator::param(std::string_view name) {
    for (Param& p : params_)
        if (p.name == name) return p;
    // Growing the list may move its elements, so a reference from an earlier call must not be kept
    // across this one.
    params_.push_back(Param{std::string(name), 0, 0});
    return params_.back();
}

const Animator::Param* Animator::find(std::string_view name) const {
    for (const Param& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::setBool(std::string_view name, bool value) {
    param(name).value = value ? 1 : 0;
}
bool Animator::getBool(std::string_view name) const {
    const Param* p = find(name);
    return p && p->value != 0;
}
void Animator::setInteger(std::string_view name, int value) {
    param(name).value = value;
}
int Animator::getInteger(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->value : 0;
}
void Animator::setTrigger(std::string_view name) {
    Param& p = param(name);
    p.value = 1;
    // Clearing a trigger leaves this count alone: two sets before one consume count 2 but fire
    // once.
    ++p.sets;
}
void Animator::resetTrigger(std::string_view name) {
    param(name).value = 0;
}
bool Animator::isTriggerSet(std::string_view name) const {
    const Param* p = find(name);
    return p && p->value != 0;
}
bool Animator::consumeTrigger(std::string_view name) {
    // Most frames nothing is set: the value is cheaper to look at than the name.
    for (Param& p : params_)
        if (p.value != 0 && p.name == name) {
            p.value = 0;
            return true;
        }
    return false;
}
std::uint32_t Animator::triggerCount(std::string_view name) const {
    const Param* p = find(name);
    return p ? p->sets : 0;
}

}  // namespace engine
