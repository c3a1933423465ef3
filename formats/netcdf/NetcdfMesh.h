#pragma once

#include "dataset/Mesh.h"
#include "dataset/ResampledMesh.h"
#include "formats/netcdf/NetcdfFile.h"
#include "formats/netcdf/NetcdfSchema.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The grid of a NetCDF field when it is not rectilinear, as a Mesh resampled
// onto the view (ResampledMesh):
// - curvilinear: two-dimensional longitude and latitude on the field's two
//   grid dimensions, named by its CF coordinates attribute, by the names
//   models use (XLONG/XLAT, lon_rho/lat_rho, nav_lon/nav_lat, TLONG/TLAT,
//   lon2d/lat2d, lon/lat …) or by their units; with one leading dimension
//   (WRF's Time) its first entry;
// - UGRID: a mesh_topology variable with face_node_connectivity, values on
//   its nodes or faces;
// - ICON: clon/clat (radians) with their vertex bounds, values on the cells;
// - a node-based triangle mesh: longitude/latitude (or x/y) of the nodes and
//   an element table (nv, element, …) numbering them from 0 or 1.
// Staggered components (WRF west_east_stag/south_north_stag, ROMS xi_u/eta_v,
// MITgcm Xp1/Yp1) are averaged to the mass points, and grid-relative vectors
// are turned to east and north (ROMS angle, WRF COSALPHA/SINALPHA, else the
// direction of increasing column at each node).
class NetcdfMesh
{
public:
    enum class Outcome { NotAMesh, Built, Refused };

    // The mass dimension of a staggered dimension (west_east_stag -> west_east,
    // xi_u -> xi_rho, Xp1 -> X), or dimension itself.
    static int massDimension(const NetcdfSchema &schema, int dimension);
    // The file describes an unstructured mesh: a UGRID mesh topology, ICON
    // cells (clon, clat) or an element table.
    static bool hasUnstructuredMesh(const NetcdfSchema &schema);
    // Why a file whose mesh lives in another file cannot be shown: the
    // refusal naming that file (from a grid_file attribute or the like);
    // empty when no attribute names one.
    static std::string gridHeldElsewhere(const NetcdfSchema &schema);
    // dimension numbers the mesh's nodes or cells.
    bool isMeshDimension(int dimension) const
    {
        return dimension >= 0 && (dimension == massX || dimension == massY || dimension == cellDimension
                                  || dimension == nodeDimension);
    }

    // Looks at field (the velocity's u, or the first field) and its partner
    // (v, or -1): a mesh built (Built), a grid that is no mesh (NotAMesh), or a
    // mesh that cannot be read (Refused, with reason). gridFile: a file of the
    // mesh when it lives apart from the data (--grid), else empty. Writes the
    // console lines saying what was found.
    Outcome build(const NetcdfSchema &schema, const NetcdfFile &file, int field, int partner,
                  const std::string &gridFile, std::string &reason);

    const ResampledMesh &resampled() const { return *mesh; }
    std::shared_ptr<const ResampledMesh> sharedMesh() const { return mesh; }
    bool isGeographic() const { return geographic; }
    // The field's grid dimensions (mass dimensions): x and y of a structured
    // mesh; for an unstructured one x is the node or cell dimension, y -1.
    int xDimension() const { return massX; }
    int yDimension() const { return massY; }

    // The variable lies on the mesh (on its grid dimensions, staggered or not,
    // besides time, level and dimensions of length one).
    bool fits(const NetcdfSchema &schema, const NetcdfVariable &variable, int timeDimension, int levelDimension) const;
    Mesh::ValueLocation location(const NetcdfVariable &variable) const;
    // The variable gave the mesh its positions or cells (it is no field).
    bool placesNodes(int variable) const;
    // The variable's values on the mesh (averaged to mass points when
    // staggered), mesh().valueCount(location(variable)) of them: one slab at
    // the timestep and level, each raw value through unpack.
    bool readValues(const NetcdfFile &file, const NetcdfSchema &schema, int variable, int timeDimension,
                    int timestep, int levelDimension, int level, const std::function<float(double)> &unpack,
                    std::vector<float> &values) const;

    // u and v (values on the nodes) are grid-relative and are turned.
    bool turnsVelocity() const { return !cosines.empty(); }
    void turnToEastNorth(std::vector<float> &u, std::vector<float> &v) const;

private:
    // 2-D longitude and latitude on massX, massY of schema, those the
    // coordinates attribute names first.
    bool buildCurvilinear(const NetcdfSchema &schema, const NetcdfFile &file, const std::string &coordinates,
                          std::string &reason);
    // The mesh from a grid file of its own: ICON cells or 2-D longitudes and
    // latitudes on dimensions as long as the field's.
    bool buildFromGridFile(const NetcdfSchema &schema, int field, const std::string &gridFile, std::string &reason);
    bool buildUgrid(const NetcdfSchema &schema, const NetcdfFile &file, int field, int topology,
                    std::string &reason);
    bool buildIcon(const NetcdfSchema &schema, const NetcdfFile &file, int dimension, int clon, int clat,
                   std::string &reason);
    bool buildElementTable(const NetcdfSchema &schema, const NetcdfFile &file, int dimension, std::string &reason);
    // The vectors' angle against east: from the file, else from the mesh.
    void chooseTurning(const NetcdfSchema &schema, const NetcdfFile &file, int field, int partner);
    void angleFromGeometry();
    bool finish(Mesh &&built, std::string &reason);

    std::shared_ptr<ResampledMesh> mesh;
    bool geographic = false;
    int massX = -1;
    int massY = -1;
    int cellDimension = -1;         // unstructured: the dimension of values on cells, -1 when none
    int nodeDimension = -1;         // unstructured: the dimension of values on nodes, -1 when none
    std::vector<int> geometry;      // the variables the mesh was built from
    std::vector<float> cosines;     // per node, cos and sin of the angle from east to the grid's x direction
    std::vector<float> sines;
};
