#pragma once

#include <cmath>

// Three packed single-precision floats. Arrays of Vector3 are read straight
// from the grid file's node records and handed to GL as vertex arrays, so the
// class must stay exactly three floats with no other members.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    float &operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3 &operator+=(const Vector3 &o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3 &operator-=(const Vector3 &o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3 &operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Division is multiplication by the reciprocal, as the tracing code expects.
    Vector3 &operator/=(float s) { return *this *= 1.0f / s; }

    Vector3 operator+(const Vector3 &o) const { return Vector3(*this) += o; }
    Vector3 operator-(const Vector3 &o) const { return Vector3(*this) -= o; }
    Vector3 operator*(float s) const { return Vector3(*this) *= s; }
    Vector3 operator/(float s) const { return Vector3(*this) /= s; }

    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }
    float squaredDistance(const Vector3 &o) const { return (*this - o).lengthSquared(); }
    float distance(const Vector3 &o) const { return (*this - o).length(); }
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Vector3 must be three packed floats");
