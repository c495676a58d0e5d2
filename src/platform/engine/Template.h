#pragma once
// A template is a recipe that builds an object tree: the engine makes the root, the recipe adds
// children and components and sets their fields, and only then do the creation hooks run.

#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;

class Template {
  public:
    using Build = std::function<void(GameObject& root)>;
    Template(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

    const std::string& name() const { return name_; }
    void build(GameObject& root) const {
        if (build_) build_(root);
    }

  private:
    std::string name_;
    Build build_;
};

using TemplateRef = std::shared_ptr<const Template>;

inline TemplateRef makeTemplate(std::string name, Template::Build build) {
    return std::make_shared<const Template>(std::move(name), std::move(build));
}

}  // namespace engine
