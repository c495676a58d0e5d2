/*
 * Plays the Android side of a share in memory. Looking up or creating something appends an object
 * to a list and returns its position plus one as the handle, which later calls use to find it
 * again. Setter calls fill an intent's fields, a chooser remembers the handle of the intent it
 * wraps, and starting either one copies those fields into a share and marks the sheet as showing.
 * Each lookup, creation and call also leaves a line in the step record. Callers reach a bridge
 * through a replaceable pointer that falls back to the simulated one.
 */
#include "platform/services/AndroidBridge.h"

namespace services {
namespace {

constexpr std::string_view kIntent = "android.content.Intent";

// The values Android gives these fields.
std::string staticValue(std::string_view className, std::string_view field) {
    if (className == kIntent) {
        if (field == "ACTION_SEND") return "android.intent.action.SEND";
        if (field == "EXTRA_SUBJECT") return "android.intent.extra.SUBJECT";
        if (field == "EXTRA_TEXT") return "android.intent.extra.TEXT";
    }
    // An unknown class or field reads as empty rather than failing.
    return {};
}

// Null covers both a missing argument and one that is a handle, so callers test one pointer. It
// points into args and lasts only as long as they do.
const std::string* text(const std::vector<JavaArg>& args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

}  // namespace

JavaHandle SimulatedAndroidBridge::add(Object o) {
    // The id is the size after the push, so the first object gets 1 and 0 stays free for none.
    // Growing the list can move the objects, so a pointer from get() must not be used after an
    // add().
    objects_.push_back(std::move(o));
    return JavaHandle{static_cast<std::uint32_t>(objects_.size())};
}

SimulatedAndroidBridge::Object* SimulatedAndroidBridge::get(JavaHandle h) {
    return h.id >= 1 && h.id <= objects_.size() ? &objects_[h.id - 1] : nullptr;
}

std::string SimulatedAndroidBridge::describe(const JavaArg& a) const {
    if (const auto* s = std::get_if<std::string>(&a)) return "\"" + *s + "\"";
    return "#" + std::to_string(std::get<JavaHandle>(a).id);
}

JavaHandle SimulatedAndroidBridge::findClass(std::string_view className) {
    Object o;
    o.className = std::string(className);
    o.isClass = true;
    const JavaHandle h = add(std::move(o));
    steps_.push_back("class " + std::string(className) + " -> #" + std::to_string(h.id));
    return h;
}

JavaHandle SimulatedAndroidBridge::newObject(std::string_view className) {
    Object o;
    o.className = std::string(className);
    const JavaHandle h = add(std::move(o));
    steps_.push_back("new " + std::string(className) + " -> #" + std::to_string(h.id));
    return h;
}

std::string SimulatedAndroidBridge::getStaticString(JavaHandle cls, std::string_view field) {
    const Object* c = get(cls);
    // A handle that names nothing gives an empty value, and its class shows as "?" in the step.
    const std::string value = c ? staticValue(c->className, field) : std::string();
    steps_.push_back("static " + (c ? c->className : std::string("?")) + "." + std::string(field) +
                     " = \"" + value + "\"");
    return value;
}

JavaHandle SimulatedAndroidBridge::getStaticObject(std::string_view className,
                                                   std::string_view field) {
    Object o;
    o.className = std::string(className) + "." + std::string(field);
    const JavaHandle h = add(std::move(o));
    steps_.push_back("static " + std::string(className) + "." + std::string(field) + " -> #" +
                     std::to_string(h.id));
    return h;
}

void SimulatedAndroidBridge::call(JavaHandle object, std::string_view method,
                                  std::vector<JavaArg> args) {
    // The step is recorded before the handle is checked, so a call on an unknown object still
    // shows in the record.
    std::string step = "call #" + std::to_string(object.id) + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        step += (i ? ", " : "") + describe(args[i]);
    steps_.push_back(step + ")");

    Object* o = get(object);
    if (!o) return;
    const std::string* a0 = text(args, 0);
    const std::string* a1 = text(args, 1);
    if (method == "setAction" && a0) o->action = *a0;
    if (method == "setType" && a0) o->type = *a0;
    if (method == "setPackage" && a0) o->package = *a0;
    if (method == "putExtra" && a0 && a1) {
        // The key is compared with the constant's value, not its field name. Extras with other
        // keys appear in the steps but are not kept.
        if (*a0 == staticValue(kIntent, "EXTRA_SUBJECT")) o->subject = *a1;
        if (*a0 == staticValue(kIntent, "EXTRA_TEXT")) o->text = *a1;
    }
    if (method == "startActivity" && !args.empty()) {
        const auto* h = std::get_if<JavaHandle>(&args[0]);
        Object* chooser = h ? get(*h) : nullptr;
        // A chooser is followed one level to its intent; anything else is taken as the intent
        // itself. If #5 wraps #2, starting #5 shares the fields of #2 under the title of #5, while
        // starting #2 directly leaves the title empty.
        Object* intent = chooser && chooser->wrapped ? get(JavaHandle{chooser->wrapped}) : chooser;
        if (intent && intent->action == staticValue(kIntent, "ACTION_SEND")) {
            shares_.push_back(Share{intent->subject, intent->text, intent->package,
                                    chooser && chooser->wrapped ? chooser->title : std::string()});
            showing_ = true;
        }
    }
}

JavaHandle SimulatedAndroidBridge::callStaticObject(JavaHandle cls, std::string_view method,
                                                    std::vector<JavaArg> args) {
    const Object* c = get(cls);
    Object chooser;
    // The object is made whatever the method is, so an unknown static method still returns a
    // usable handle, with nothing wrapped.
    chooser.className = c ? c->className : std::string();
    if (method == "createChooser" && !args.empty()) {
        if (const auto* h = std::get_if<JavaHandle>(&args[0])) chooser.wrapped = h->id;
        if (const std::string* title = text(args, 1)) chooser.title = *title;
    }
    std::string step = "static call " + chooser.className + "." + std::string(method) + "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        step += (i ? ", " : "") + describe(args[i]);
    // The step text has to be built before this, because the class name is moved away here and the
    // new id is known only afterwards.
    const JavaHandle h = add(std::move(chooser));
    steps_.push_back(step + ") -> #" + std::to_string(h.id));
    return h;
}

namespace {
// Not owned: an installed bridge must outlive its use here.
AndroidBridge* current = nullptr;
}

SimulatedAndroidBridge& simulatedAndroidBridge() {
    static SimulatedAndroidBridge bridge;
    return bridge;
}
AndroidBridge& androidBridge() {
    return current ? *current : simulatedAndroidBridge();
}
void setAndroidBridge(AndroidBridge* bridge) {
    current = bridge;
}

}  // namespace services
