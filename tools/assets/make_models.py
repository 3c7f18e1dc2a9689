#!/usr/bin/env python3
"""Builds the simple 3D models the catalog names, with exactly the extents it hard-codes.

  make_models.py ASSETS_FOLDER

Writes (all ours, generated, never committed):
  models/vq1_launch_vehicle.vqmodel + models/vq1/*.stl   length 812.8 units along STL Z (the manifest's X)
  models/vq-crew-capsule/vq_crew_capsule.glb             height 3.319558695722826 units along Y
  models/astronaut/astronaut.glb                          height 74.71685814857483 units along Y
  models/international-space-station/international_space_station_-_iss.glb   112 units along Y

Only the Python standard library is used. Files are written through a temporary name and renamed.
"""
import json
import math
import os
import struct
import sys

F32 = struct.Struct("<f")


def f32(value):
    """The nearest 32-bit float, so extents survive the round trip through the file exactly."""
    return F32.unpack(F32.pack(value))[0]


# --- geometry: lists of triangles ((p0, p1, p2), normal or None) -------------------------------

def frustum(r0, r1, z0, z1, segments=48, caps=True, axis="z"):
    """A cone frustum along `axis` from z0 (radius r0) to z1 (radius r1), outward faces."""
    tris = []
    def point(r, angle, z):
        x, y = r * math.cos(angle), r * math.sin(angle)
        return (x, y, z) if axis == "z" else (x, z, y) if axis == "y" else (z, x, y)
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        p00, p01 = point(r0, a0, z0), point(r0, a1, z0)
        p10, p11 = point(r1, a0, z1), point(r1, a1, z1)
        if r0 > 0:
            tris.append((p00, p01, p11) if axis != "y" else (p00, p11, p01))
        if r1 > 0:
            tris.append((p00, p11, p10) if axis != "y" else (p00, p10, p11))
        if caps:
            c0, c1 = point(0, 0, z0), point(0, 0, z1)
            if r0 > 0:
                tris.append((c0, p01, p00) if axis != "y" else (c0, p00, p01))
            if r1 > 0:
                tris.append((c1, p10, p11) if axis != "y" else (c1, p11, p10))
    return tris


def box(cx, cy, cz, sx, sy, sz):
    """An axis-aligned box centred on (cx, cy, cz) with full sizes (sx, sy, sz), outward winding."""
    hx, hy, hz = sx / 2, sy / 2, sz / 2
    v = [(cx + dx * hx, cy + dy * hy, cz + dz * hz) for dx in (-1, 1) for dy in (-1, 1) for dz in (-1, 1)]
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    tris = []
    for a, b, c, d in faces:
        tris.append((v[a], v[b], v[c]))
        tris.append((v[a], v[c], v[d]))
    return tris


def sphere(cx, cy, cz, r, stacks=12, slices=16):
    tris = []
    def p(i, j):
        theta = math.pi * i / stacks
        phi = 2 * math.pi * j / slices
        return (cx + r * math.sin(theta) * math.cos(phi), cy + r * math.cos(theta), cz + r * math.sin(theta) * math.sin(phi))
    for i in range(stacks):
        for j in range(slices):
            a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
            if i > 0:
                tris.append((a, d, c))
            if i < stacks - 1:
                tris.append((a, c, b))
    return tris


def face_normal(t):
    (ax, ay, az), (bx, by, bz), (cx, cy, cz) = t
    ux, uy, uz = bx - ax, by - ay, bz - az
    vx, vy, vz = cx - ax, cy - ay, cz - az
    n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
    length = math.sqrt(sum(k * k for k in n))
    return (0.0, 1.0, 0.0) if length <= 1e-12 else tuple(k / length for k in n)


# --- writers --------------------------------------------------------------------------------------

def write_atomically(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(data)
    os.replace(tmp, path)


def stl_bytes(tris):
    out = bytearray(b"Tavrin OVL generated model".ljust(80, b" "))
    out += struct.pack("<I", len(tris))
    for t in tris:
        out += struct.pack("<3f", *face_normal(t))
        for p in t:
            out += struct.pack("<3f", *p)
        out += b"\0\0"
    return bytes(out)


def glb_bytes(parts):
    """parts: list of (triangles, rgba). One node and one mesh per part, one material each."""
    binary = bytearray()
    views, accessors, meshes, nodes, materials = [], [], [], [], []
    for index, (tris, rgba) in enumerate(parts):
        positions = bytearray()
        normals = bytearray()
        low = [math.inf] * 3
        high = [-math.inf] * 3
        for t in tris:
            n = face_normal(t)
            for p in t:
                positions += struct.pack("<3f", *p)
                normals += struct.pack("<3f", *n)
                for k in range(3):
                    low[k] = min(low[k], f32(p[k]))
                    high[k] = max(high[k], f32(p[k]))
        for blob, extra in ((positions, {"min": low, "max": high}), (normals, {})):
            views.append({"buffer": 0, "byteOffset": len(binary), "byteLength": len(blob), "target": 34962})
            binary += blob
            accessor = {"bufferView": len(views) - 1, "componentType": 5126, "count": len(tris) * 3, "type": "VEC3"}
            accessor.update(extra)
            accessors.append(accessor)
        materials.append({"pbrMetallicRoughness": {"baseColorFactor": list(rgba), "metallicFactor": 0.1, "roughnessFactor": 0.7}})
        meshes.append({"primitives": [{"attributes": {"POSITION": 2 * index, "NORMAL": 2 * index + 1}, "material": index}]})
        nodes.append({"mesh": index})
    document = {
        "asset": {"version": "2.0", "generator": "Tavrin OVL make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes, "meshes": meshes, "materials": materials,
        "accessors": accessors, "bufferViews": views, "buffers": [{"byteLength": len(binary)}],
    }
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    binary += b"\0" * (-len(binary) % 4)
    total = 12 + 8 + len(text) + 8 + len(binary)
    return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
            struct.pack("<II", len(binary), 0x004E4942) + bytes(binary))


# --- the models -----------------------------------------------------------------------------------

def launch_vehicle(folder):
    """A two-stage rocket along STL Z: length 812.8 units, diameter 5.1/70 of it."""
    length = f32(812.8001403808594)
    radius = length * 5.1 / 70 / 2
    stage1 = frustum(radius, radius, 0.0, length * 0.55)
    engines = []
    for k in range(9):
        a = 2 * math.pi * k / 9
        r = radius * 0.62 if k else 0.0
        engines += [((x + r * math.cos(a), y + r * math.sin(a), z) for x, y, z in t) for t in frustum(radius * 0.16, radius * 0.1, 0.0, length * 0.03, 16)]
    engines = [tuple(tuple(p) for p in t) for t in engines]
    # Lift the engine bells so the stack still starts at z = 0: the bells hang from the first stage.
    interstage = frustum(radius, radius, length * 0.55, length * 0.6)
    stage2 = frustum(radius, radius, length * 0.6, length * 0.82)
    fairing = frustum(radius * 1.05, radius * 1.05, length * 0.82, length * 0.9) + frustum(radius * 1.05, 0.0, length * 0.9, length)
    fins = []
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        cx, cy = (radius * 1.1) * math.cos(a), (radius * 1.1) * math.sin(a)
        fins += box(cx, cy, length * 0.06, radius * 0.35, radius * 0.35, length * 0.1)
    parts = {"stage1.stl": stage1 + engines + fins, "interstage.stl": interstage, "stage2.stl": stage2, "fairing.stl": fairing}
    for name, tris in parts.items():
        write_atomically(os.path.join(folder, "vq1", name), stl_bytes(tris))
    manifest = "# VQ-1 launch vehicle: generated by tools/assets/make_models.py\n"
    manifest += "orientation stl_z_to_local_x\ncenter\n"
    manifest += "".join("part vq1/%s\n" % name for name in parts)
    write_atomically(os.path.join(folder, "vq1_launch_vehicle.vqmodel"), manifest.encode())


def crew_capsule(folder):
    """A blunt cone with a heat shield and a service trunk, nose up (+Y)."""
    height = f32(3.319558695722826)
    h = height / 2
    radius = height * 0.25
    trunk = frustum(radius, radius, -h, -h + height * 0.38, axis="y")
    shield = frustum(radius * 1.02, radius * 1.02, -h + height * 0.38, -h + height * 0.42, axis="y")
    cabin = frustum(radius, radius * 0.45, -h + height * 0.42, h - height * 0.12, axis="y")
    nose = frustum(radius * 0.45, radius * 0.3, h - height * 0.12, h, axis="y")
    panels = box(0.0, -h + height * 0.19, 0.0, radius * 2.9, height * 0.2, radius * 0.05)
    parts = [(trunk, (0.85, 0.86, 0.88, 1.0)), (shield, (0.18, 0.17, 0.16, 1.0)),
             (cabin + nose, (0.94, 0.94, 0.95, 1.0)), (panels, (0.10, 0.14, 0.32, 1.0))]
    write_atomically(os.path.join(folder, "vq-crew-capsule", "vq_crew_capsule.glb"), glb_bytes(parts))


def astronaut(folder):
    """A suited figure standing along +Y, 74.71685814857483 units tall."""
    height = f32(74.71685814857483)
    u = height / 18.0  # one tenth of a metre at 1.8 m
    base = -height / 2
    legs = box(-0.9 * u, base + 4.25 * u, 0, 1.3 * u, 8.5 * u, 1.5 * u) + box(0.9 * u, base + 4.25 * u, 0, 1.3 * u, 8.5 * u, 1.5 * u)
    torso = box(0, base + 11.5 * u, 0, 4.0 * u, 6.0 * u, 2.4 * u)
    pack = box(0, base + 11.8 * u, -2.2 * u, 3.4 * u, 5.0 * u, 2.0 * u)
    arms = box(-2.7 * u, base + 11.0 * u, 0, 1.2 * u, 5.6 * u, 1.3 * u) + box(2.7 * u, base + 11.0 * u, 0, 1.2 * u, 5.6 * u, 1.3 * u)
    helmet = sphere(0, height / 2 - 1.5 * u, 0, 1.5 * u)
    visor = box(0, height / 2 - 1.5 * u, 1.2 * u, 1.8 * u, 1.0 * u, 0.5 * u)
    parts = [(legs + torso + arms + pack, (0.93, 0.93, 0.90, 1.0)), (helmet, (0.95, 0.95, 0.95, 1.0)), (visor, (0.85, 0.62, 0.20, 1.0))]
    write_atomically(os.path.join(folder, "astronaut", "astronaut.glb"), glb_bytes(parts))


def space_station(folder):
    """A truss 112 units long along Y with solar wings, radiators and a row of modules."""
    length = 112.0
    truss = box(0, 0, 0, 2.5, length, 2.5)
    wings = []
    for y in (-48.0, -36.0, 36.0, 48.0):
        for side in (-1, 1):
            wings += box(side * 18.0, y, 0, 33.0, 10.0, 0.3)
    radiators = box(0, -18.0, 6.0, 0.3, 10.0, 12.0) + box(0, 18.0, 6.0, 0.3, 10.0, 12.0)
    modules = []
    for x0, x1, r in ((-40.0, -24.0, 2.1), (-24.0, -10.0, 2.2), (-10.0, 6.0, 2.2), (6.0, 20.0, 2.1), (20.0, 34.0, 2.0)):
        modules += frustum(r, r, x0, x1, 24, axis="x")
    write_atomically(os.path.join(folder, "international-space-station", "international_space_station_-_iss.glb"),
                     glb_bytes([(truss + radiators, (0.78, 0.78, 0.76, 1.0)), (wings, (0.55, 0.42, 0.18, 1.0)),
                                (modules, (0.90, 0.90, 0.88, 1.0))]))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_models.py ASSETS_FOLDER")
    folder = os.path.join(sys.argv[1], "models")
    launch_vehicle(folder)
    crew_capsule(folder)
    astronaut(folder)
    space_station(folder)


if __name__ == "__main__":
    main()
