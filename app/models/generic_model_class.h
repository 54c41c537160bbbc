#pragma once
// The common base of the signed and the sealed object.

class GenericModelClass {
public:
    virtual ~GenericModelClass() = 0;

protected:
    GenericModelClass() = default;
    GenericModelClass(const GenericModelClass &) = default;
    GenericModelClass &operator=(const GenericModelClass &) = default;
};

inline GenericModelClass::~GenericModelClass() = default;
