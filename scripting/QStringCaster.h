#pragma once

// Text between Qt and Python: a QString reaches scripts as str from its
// UTF-8 form; a script's str (as UTF-8), bytes or bytearray becomes a
// QString. None, other types and a str that UTF-8 cannot encode (a lone
// surrogate) are rejected, so the call fails with TypeError.

#include <QString>
// Python names a struct member "slots", which Qt defines as a keyword.
#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#pragma pop_macro("slots")

namespace pybind11 {
namespace detail {

template <>
struct type_caster<QString>
{
    PYBIND11_TYPE_CASTER(QString, const_name("str"));

    bool load(handle source, bool)
    {
        if (!source)
            return false;
        PyObject* object = source.ptr();
        if (PyUnicode_Check(object)) {
            Py_ssize_t size = 0;
            const char* bytes = PyUnicode_AsUTF8AndSize(object, &size);
            if (!bytes) {
                PyErr_Clear();
                return false;
            }
            value = QString::fromUtf8(bytes, int(size));
            return true;
        }
        if (PyBytes_Check(object)) {
            value = QString::fromUtf8(PyBytes_AS_STRING(object), int(PyBytes_GET_SIZE(object)));
            return true;
        }
        if (PyByteArray_Check(object)) {
            value = QString::fromUtf8(PyByteArray_AS_STRING(object), int(PyByteArray_GET_SIZE(object)));
            return true;
        }
        return false;
    }

    static handle cast(const QString& text, return_value_policy, handle)
    {
        const QByteArray utf8 = text.toUtf8();
        PyObject* result = PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), "surrogateescape");
        if (!result)
            throw error_already_set();
        return result;
    }
};

} // namespace detail
} // namespace pybind11
