#include "VtkFixtures.h"

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkEnSightWriter.h>
#include <vtkIntArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRectilinearGrid.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLImageDataWriter.h>
#include <vtkXMLMultiBlockDataWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include <vtkXMLRectilinearGridWriter.h>
#include <vtkXMLStructuredGridWriter.h>
#include <vtkXMLUnstructuredGridWriter.h>

#include <fstream>

namespace VtkFixtures {

namespace {

const int columns = 21;
const int rows = 11;

// f and the velocity (y, -x, 0) on every point of set.
void addPointFields(vtkDataSet *set, const Field &f, const std::string &velocityName)
{
    vtkNew<vtkDoubleArray> values;
    values->SetName("f");
    vtkNew<vtkFloatArray> velocity;
    velocity->SetName(velocityName.c_str());
    velocity->SetNumberOfComponents(3);
    for (vtkIdType p = 0; p < set->GetNumberOfPoints(); ++p) {
        double point[3];
        set->GetPoint(p, point);
        values->InsertNextValue(f(point[0], point[1], point[2]));
        velocity->InsertNextTuple3(point[1], -point[0], 0.0);
    }
    set->GetPointData()->AddArray(values);
    if (!velocityName.empty())
        set->GetPointData()->AddArray(velocity);
}

vtkSmartPointer<vtkImageData> image(double x0 = 0.0, int nx = columns)
{
    auto result = vtkSmartPointer<vtkImageData>::New();
    result->SetDimensions(nx, rows, 1);
    result->SetOrigin(x0, 0.0, 0.0);
    result->SetSpacing(0.1, 0.1, 1.0);
    return result;
}

// The image's points, and two triangles in each of its cells.
vtkSmartPointer<vtkUnstructuredGrid> triangulation()
{
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    vtkNew<vtkPoints> points;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            points->InsertNextPoint(0.1 * i, 0.1 * j, 0.0);
    grid->SetPoints(points);
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const vtkIdType a = j * columns + i;
            const vtkIdType lower[3] = {a, a + 1, a + columns + 1};
            const vtkIdType upper[3] = {a, a + columns + 1, a + columns};
            grid->InsertNextCell(VTK_TRIANGLE, 3, lower);
            grid->InsertNextCell(VTK_TRIANGLE, 3, upper);
        }
    }
    return grid;
}

template <typename Writer>
std::string write(vtkDataObject *data, const std::string &path)
{
    vtkNew<Writer> writer;
    writer->SetFileName(path.c_str());
    writer->SetInputData(data);
    writer->Write();
    return path;
}

} // namespace

std::string writeAnalytic(const std::string &folder, const std::string &extension, const Field &f,
                          const std::string &velocityName)
{
    const std::string path = folder + "/analytic" + extension;
    if (extension == ".vti") {
        auto set = image();
        addPointFields(set, f, velocityName);
        return write<vtkXMLImageDataWriter>(set, path);
    }
    if (extension == ".vtr") {
        vtkNew<vtkRectilinearGrid> set;
        set->SetDimensions(columns, rows, 1);
        vtkNew<vtkDoubleArray> xs;
        vtkNew<vtkDoubleArray> ys;
        vtkNew<vtkDoubleArray> zs;
        // Growing spacing: x = 2 (i / 20)^2, y = (j / 10)^1.5.
        for (int i = 0; i < columns; ++i)
            xs->InsertNextValue(2.0 * (i / 20.0) * (i / 20.0));
        for (int j = 0; j < rows; ++j)
            ys->InsertNextValue(std::pow(j / 10.0, 1.5));
        zs->InsertNextValue(0.0);
        set->SetXCoordinates(xs);
        set->SetYCoordinates(ys);
        set->SetZCoordinates(zs);
        addPointFields(set, f, velocityName);
        return write<vtkXMLRectilinearGridWriter>(set, path);
    }
    if (extension == ".vts") {
        vtkNew<vtkStructuredGrid> set;
        set->SetDimensions(columns, rows, 1);
        vtkNew<vtkPoints> points;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                points->InsertNextPoint(0.1 * i + 0.05 * j, 0.1 * j, 0.0);
        set->SetPoints(points);
        addPointFields(set, f, velocityName);
        return write<vtkXMLStructuredGridWriter>(set, path);
    }
    auto grid = triangulation();
    addPointFields(grid, f, velocityName);
    if (extension == ".vtp") {
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(grid->GetPoints());
        vtkNew<vtkCellArray> polygons;
        for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c) {
            vtkIdType count = 0;
            const vtkIdType *corners = nullptr;
            grid->GetCellPoints(c, count, corners);
            polygons->InsertNextCell(count, corners);
        }
        poly->SetPolys(polygons);
        poly->GetPointData()->ShallowCopy(grid->GetPointData());
        return write<vtkXMLPolyDataWriter>(poly, path);
    }
    if (extension == ".vtk")
        return write<vtkUnstructuredGridWriter>(grid, path);
    return write<vtkXMLUnstructuredGridWriter>(grid, path);
}

std::string writeCellData(const std::string &folder, const Field &f)
{
    auto grid = triangulation();
    addPointFields(grid, f, std::string());
    vtkNew<vtkFloatArray> index;
    index->SetName("cellIndex");
    for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c)
        index->InsertNextValue(float(c));
    grid->GetCellData()->AddArray(index);
    return write<vtkXMLUnstructuredGridWriter>(grid, folder + "/cells.vtu");
}

std::string writeSeries(const std::string &folder, const Field &f)
{
    std::ofstream collection(folder + "/series.pvd");
    collection << "<?xml version=\"1.0\"?>\n<VTKFile type=\"Collection\" version=\"0.1\">\n  <Collection>\n";
    for (int step = 0; step < 5; ++step) {
        auto grid = triangulation();
        addPointFields(grid, [&](double x, double y, double z) { return f(x, y, z) + 10.0 * step; }, "U");
        const std::string name = "series_" + std::to_string(step) + ".vtu";
        write<vtkXMLUnstructuredGridWriter>(grid, folder + "/" + name);
        collection << "    <DataSet timestep=\"" << step * 0.5 << "\" part=\"0\" file=\"" << name << "\"/>\n";
    }
    collection << "  </Collection>\n</VTKFile>\n";
    return folder + "/series.pvd";
}

std::string writeVolume(const std::string &folder, const Field &f)
{
    vtkNew<vtkImageData> set;
    set->SetDimensions(11, 6, 9);
    set->SetSpacing(0.2, 0.2, 0.5);
    vtkNew<vtkDoubleArray> values;
    values->SetName("f");
    vtkNew<vtkDoubleArray> velocity;
    velocity->SetName("U");
    velocity->SetNumberOfComponents(3);
    for (vtkIdType p = 0; p < set->GetNumberOfPoints(); ++p) {
        double point[3];
        set->GetPoint(p, point);
        values->InsertNextValue(f(point[0], point[1], point[2]));
        velocity->InsertNextTuple3(1.0 + point[2], 2.0 * point[2], 5.0);
    }
    set->GetPointData()->AddArray(values);
    set->GetPointData()->AddArray(velocity);
    return write<vtkXMLImageDataWriter>(set, folder + "/volume.vti");
}

std::string writeBlocks(const std::string &folder, const Field &f)
{
    vtkNew<vtkMultiBlockDataSet> blocks;
    auto left = image(0.0, 11);
    auto right = image(1.0, 11);
    addPointFields(left, f, "U");
    addPointFields(right, f, "U");
    blocks->SetBlock(0, left);
    blocks->SetBlock(1, right);
    return write<vtkXMLMultiBlockDataWriter>(blocks, folder + "/blocks.vtm");
}

std::string writeEnSight(const std::string &folder, const Field &f)
{
    int blocks[1] = {1};
    for (int step = 0; step < 2; ++step) {
        auto grid = triangulation();
        addPointFields(grid, [&](double x, double y, double z) { return f(x, y, z) + 10.0 * step; }, "U");
        // The writer files every cell under its block.
        vtkNew<vtkIntArray> block;
        block->SetName("BlockId");
        for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c)
            block->InsertNextValue(1);
        grid->GetCellData()->AddArray(block);
        vtkNew<vtkEnSightWriter> writer;
        writer->SetPath(folder.c_str());
        writer->SetBaseName("flow");
        writer->SetInputData(grid);
        writer->SetTimeStep(step);
        writer->SetNumberOfBlocks(1);
        writer->SetBlockIDs(blocks);
        writer->Write();
    }
    // The case file as the writer's WriteCaseFile writes it, which leaves the
    // file unflushed until the process ends.
    std::ofstream("" + folder + "/flow.0.case")
        << "FORMAT\ntype: ensight gold\n\nGEOMETRY\nmodel: flow.0.00000.geo\n\nVARIABLE\n"
           "vector per node: 1 U_n flow.0.*****_n.U\nscalar per node: 1 f_n flow.0.*****_n.f\n\n"
           "TIME\ntime set: 1\nnumber of steps: 2\nfilename start number: 00000\n"
           "filename increment: 00001\ntime values:\n0.000000 1.000000\n";
    return folder + "/flow.0.case";
}

} // namespace VtkFixtures
