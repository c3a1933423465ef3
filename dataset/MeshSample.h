#pragma once

#include <cmath>

// Where a point lies in a mesh and how the values there are weighed: the
// cell that holds it and, for each value it draws on, the value's index
// (a node for values on nodes, the cell's value index for values on cells)
// and its weight. Weights are non-negative and sum to 1; a point on a node
// weighs that node alone, exactly 1.
struct MeshSample
{
    static constexpr int maxValues = 4;

    int cell = -1;                  // -1: the point lies in no cell (no data)
    int count = 0;                  // values weighed, 0 … maxValues
    int indices[maxValues] = {0, 0, 0, 0};
    double weights[maxValues] = {0.0, 0.0, 0.0, 0.0};

    bool found() const { return cell >= 0; }

    // The weighed sum of values[indices[k]] in double precision, rounded to
    // float; NaN when the point lies in no cell or any value weighed is NaN
    // (a missing corner makes the whole cell no data).
    float interpolate(const float *values) const
    {
        if (count == 0)
            return NAN;
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            const float value = values[indices[k]];
            if (std::isnan(value))
                return NAN;
            sum += weights[k] * double(value);
        }
        return float(sum);
    }
};
