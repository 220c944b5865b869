#!/usr/bin/env python3
"""Renders the benchmark scenes with Lanterrow and with Blender Cycles, side by side.

usage: scripts/cycles_side_by_side.py [--benchmark [NAME=]BIN]... [--blender BIN] [--scene NAME]...
           [--threads N]... [--spectrum rgb|spectral]... [--bounces N] [--repetitions N]
           [--noise-seeds N] [--cores LIST] [--lock FILE] [--cycles-defaults] [--keep DIR]

Tooling only: Blender is not a dependency of the project, and no test runs this.

The scenes are those of lanterrow-cornell-benchmark (512 x 512 pixels, 64 samples per
pixel, every bounce limit at --bounces, 8 by default and 0 for direct lighting alone, in
both renderers, caustics on, a one-pixel box filter): the built-in
Cornell box, the box with a smooth glass block (ior 1.5) and a GGX metal block
(roughness 0.3), and the displaced sphere of 1,006,560 triangles (written by the
benchmark as an OBJ file and imported). Blender builds the same scenes with its Python
API when this file runs inside it (blender -b --python this-file -- ...): the box's
colours are those the renderer uses in RGB mode.

Timing: per repetition, Lanterrow (each build given, in turn) then Cycles (CPU), each
process holding the lock file and pinned to the cores given (flock LOCK taskset -c CORES
...), so that other timings on those cores wait. Render time only: the benchmark's frame time, and the time Cycles prints
without its scene synchronization (--debug-cycles). The Lanterrow / Cycles ratio of each
repetition, as median [min-max].

Noise: every repetition renders with its own noise seed, and --noise-seeds more renders
(untimed, same cores and lock) add seeds; from N images of each renderer at 64 samples,
the per-pixel variance across seeds, averaged over the image, gives the noise of one
image (its root), which is divided by the image's mean so that a small difference of
brightness between the two renderers does not count. The table gives the Lanterrow /
Cycles ratio of that noise, over the whole image and over the image's four quadrants, and
the spike pixels: pixels of one image whose luminance exceeds that pixel's median across
the seeds by more than 1 and by more than 4 (the boxes' mean luminance is about 0.3),
per image. Noise is measured in RGB mode and at the first thread count.

Cycles' defaults clamp indirect light at 10, blur glossy paths after diffuse bounces
(filter glossy 1) and sample adaptively, all of which change the image or the sample
count; they are turned off unless --cycles-defaults is given, so that both renderers
estimate the same expected value.
"""

import argparse
import array
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# The built-in box's colours as the renderer converts its spectra in RGB mode.
WHITE = (0.7374719, 0.7384328, 0.7385918)
GREEN = (0.06788517, 0.3995838, 0.08613081)
RED = (0.4874254, 0.04888571, 0.05170394)
LIGHT_RADIANCE = (48.04473, 25.75022, 6.915572)

# The built-in box, in millimetres (scaled by 0.001): name, vertices, triangles, colour.
BOX = [
    ("floor", [(552.8, 0.0, 0.0), (0.0, 0.0, 0.0), (0.0, 0.0, 559.2), (549.6, 0.0, 559.2)],
     [(0, 1, 2), (0, 2, 3)], "white"),
    ("ceiling", [(556.0, 548.8, 0.0), (556.0, 548.8, 559.2), (0.0, 548.8, 559.2), (0.0, 548.8, 0.0)],
     [(0, 1, 2), (0, 2, 3)], "white"),
    ("back_wall", [(549.6, 0.0, 559.2), (0.0, 0.0, 559.2), (0.0, 548.8, 559.2), (556.0, 548.8, 559.2)],
     [(0, 1, 2), (0, 2, 3)], "white"),
    ("right_wall", [(0.0, 0.0, 559.2), (0.0, 0.0, 0.0), (0.0, 548.8, 0.0), (0.0, 548.8, 559.2)],
     [(0, 1, 2), (0, 2, 3)], "green"),
    ("left_wall", [(552.8, 0.0, 0.0), (549.6, 0.0, 559.2), (556.0, 548.8, 559.2), (556.0, 548.8, 0.0)],
     [(0, 1, 2), (0, 2, 3)], "red"),
    ("short_block", [
        (130.0, 165.0, 65.0), (82.0, 165.0, 225.0), (240.0, 165.0, 272.0), (290.0, 165.0, 114.0),
        (290.0, 0.0, 114.0), (290.0, 165.0, 114.0), (240.0, 165.0, 272.0), (240.0, 0.0, 272.0),
        (130.0, 0.0, 65.0), (130.0, 165.0, 65.0), (290.0, 165.0, 114.0), (290.0, 0.0, 114.0),
        (82.0, 0.0, 225.0), (82.0, 165.0, 225.0), (130.0, 165.0, 65.0), (130.0, 0.0, 65.0),
        (240.0, 0.0, 272.0), (240.0, 165.0, 272.0), (82.0, 165.0, 225.0), (82.0, 0.0, 225.0)],
     [(0, 1, 2), (0, 2, 3), (4, 5, 6), (4, 6, 7), (8, 9, 10), (8, 10, 11),
      (12, 13, 14), (12, 14, 15), (16, 17, 18), (16, 18, 19)], "white"),
    ("tall_block", [
        (423.0, 330.0, 247.0), (265.0, 330.0, 296.0), (314.0, 330.0, 456.0), (472.0, 330.0, 406.0),
        (423.0, 0.0, 247.0), (423.0, 330.0, 247.0), (472.0, 330.0, 406.0), (472.0, 0.0, 406.0),
        (472.0, 0.0, 406.0), (472.0, 330.0, 406.0), (314.0, 330.0, 456.0), (314.0, 0.0, 456.0),
        (314.0, 0.0, 456.0), (314.0, 330.0, 456.0), (265.0, 330.0, 296.0), (265.0, 0.0, 296.0),
        (265.0, 0.0, 296.0), (265.0, 330.0, 296.0), (423.0, 330.0, 247.0), (423.0, 0.0, 247.0)],
     [(0, 1, 2), (0, 2, 3), (4, 5, 6), (4, 6, 7), (8, 9, 10), (8, 10, 11),
      (12, 13, 14), (12, 14, 15), (16, 17, 18), (16, 18, 19)], "white"),
    ("light", [(343.0, 548.7999, 227.0), (343.0, 548.7999, 332.0), (213.0, 548.7999, 332.0),
               (213.0, 548.7999, 227.0)],
     [(0, 1, 2), (0, 2, 3)], "light"),
]

# Rows of the box camera's local-to-world matrix; both cameras look down their local -Z.
BOX_CAMERA = [
    (-1.0, 0.0, 1.2246467991473532e-16, 0.278),
    (0.0, 1.0, 0.0, 0.273),
    (-1.2246467991473532e-16, 0.0, -1.0, -0.8),
    (0.0, 0.0, 0.0, 1.0),
]
MESH_CAMERA = [(1.0, 0.0, 0.0, 0.0), (0.0, 1.0, 0.0, 0.0), (0.0, 0.0, 1.0, 4.0), (0.0, 0.0, 0.0, 1.0)]

SCENES = ["cornell", "glass", "mesh"]


#
# Inside Blender.
#

def blender_main(argv):
    import bpy
    import mathutils

    parser = argparse.ArgumentParser(prog="cycles_side_by_side.py (in Blender)")
    parser.add_argument("--scene", choices=SCENES, required=True)
    parser.add_argument("--mesh-file")
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--samples", type=int, default=64)
    parser.add_argument("--bounces", type=int, default=8)
    parser.add_argument("--cycles-defaults", action="store_true")
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)

    scene = bpy.context.scene
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj, do_unlink=True)

    def material(name, build):
        mat = bpy.data.materials.new(name)
        mat.use_nodes = True
        nodes, links = mat.node_tree.nodes, mat.node_tree.links
        nodes.clear()
        out = nodes.new("ShaderNodeOutputMaterial")
        links.new(build(nodes, links), out.inputs["Surface"])
        return mat

    def diffuse(color):
        def build(nodes, links):
            node = nodes.new("ShaderNodeBsdfDiffuse")
            node.inputs["Color"].default_value = color + (1.0,)
            node.inputs["Roughness"].default_value = 0.0
            return node.outputs[0]
        return build

    # Lambertian and one-sided emission on the front; nothing scatters or emits behind.
    def light(nodes, links):
        emission = nodes.new("ShaderNodeEmission")
        peak = max(LIGHT_RADIANCE)
        emission.inputs["Color"].default_value = tuple(c / peak for c in LIGHT_RADIANCE) + (1.0,)
        emission.inputs["Strength"].default_value = peak
        add = nodes.new("ShaderNodeAddShader")
        links.new(emission.outputs[0], add.inputs[0])
        links.new(diffuse(WHITE)(nodes, links), add.inputs[1])
        black = nodes.new("ShaderNodeBsdfDiffuse")
        black.inputs["Color"].default_value = (0.0, 0.0, 0.0, 1.0)
        geometry = nodes.new("ShaderNodeNewGeometry")
        mix = nodes.new("ShaderNodeMixShader")
        links.new(geometry.outputs["Backfacing"], mix.inputs["Fac"])
        links.new(add.outputs[0], mix.inputs[1])
        links.new(black.outputs[0], mix.inputs[2])
        return mix.outputs[0]

    def glass(nodes, links):
        node = nodes.new("ShaderNodeBsdfGlass")
        node.distribution = "SHARP"
        node.inputs["Color"].default_value = (1.0, 1.0, 1.0, 1.0)
        node.inputs["IOR"].default_value = 1.5
        return node.outputs[0]

    def metal(nodes, links):
        node = nodes.new("ShaderNodeBsdfPrincipled")
        node.distribution = "GGX"
        node.inputs["Base Color"].default_value = (0.95, 0.95, 0.95, 1.0)
        node.inputs["Metallic"].default_value = 1.0
        node.inputs["Roughness"].default_value = 0.3
        return node.outputs[0]

    def add_mesh(name, vertices, triangles, mat, scale):
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata([tuple(scale * c for c in v) for v in vertices], [], triangles)
        mesh.update()
        mesh.materials.append(mat)
        obj = bpy.data.objects.new(name, mesh)
        scene.collection.objects.link(obj)
        return obj

    def add_camera(rows):
        cam = bpy.data.cameras.new("camera")
        cam.sensor_fit = "HORIZONTAL"
        cam.sensor_width = 25.0
        cam.lens = 35.0
        cam.clip_start = 1.0e-4
        cam.clip_end = 1.0e4
        obj = bpy.data.objects.new("camera", cam)
        obj.matrix_world = mathutils.Matrix(rows)
        scene.collection.objects.link(obj)
        scene.camera = obj

    world = bpy.data.worlds.new("world")
    world.use_nodes = True
    background = world.node_tree.nodes["Background"]
    scene.world = world

    if args.scene in ("cornell", "glass"):
        materials = {
            "white": material("white", diffuse(WHITE)),
            "green": material("green", diffuse(GREEN)),
            "red": material("red", diffuse(RED)),
            "light": material("light", light),
        }
        if args.scene == "glass":
            materials["glass"] = material("glass", glass)
            materials["metal"] = material("metal", metal)
        for name, vertices, triangles, color in BOX:
            if args.scene == "glass" and name in ("short_block", "tall_block"):
                color = "glass" if name == "short_block" else "metal"
            add_mesh(name, vertices, triangles, materials[color], 0.001)
        add_camera(BOX_CAMERA)
        background.inputs["Strength"].default_value = 0.0
        world.cycles.sampling_method = "NONE"
    else:
        sphere_material = material("sphere", diffuse((0.7, 0.7, 0.7)))
        light_material = material("light", lambda nodes, links: emission_only(nodes, 8.0))
        bpy.ops.wm.obj_import(filepath=args.mesh_file, forward_axis="Y", up_axis="Z")
        sphere = bpy.context.selected_objects[0]
        sphere.data.materials.clear()
        sphere.data.materials.append(sphere_material)
        for polygon in sphere.data.polygons:
            polygon.use_smooth = False
        add_mesh("light", [(-1.0, 3.0, -1.0), (1.0, 3.0, -1.0), (1.0, 3.0, 1.0), (-1.0, 3.0, 1.0)],
                 [(0, 1, 2), (0, 2, 3)], light_material, 1.0)
        add_camera(MESH_CAMERA)
        background.inputs["Color"].default_value = (0.3, 0.3, 0.3, 1.0)
        background.inputs["Strength"].default_value = 1.0

    render = scene.render
    render.engine = "CYCLES"
    render.resolution_x = render.resolution_y = 512
    render.resolution_percentage = 100
    render.threads_mode = "FIXED"
    render.threads = args.threads
    render.filepath = args.output
    render.image_settings.file_format = "OPEN_EXR"
    render.image_settings.color_depth = "32"
    render.image_settings.color_mode = "RGBA"
    scene.view_settings.view_transform = "Standard"
    scene.view_settings.look = "None"

    cycles = scene.cycles
    cycles.device = "CPU"
    cycles.samples = args.samples
    cycles.seed = args.seed
    cycles.use_denoising = False
    scene.view_layers[0].cycles.use_denoising = False
    cycles.max_bounces = args.bounces
    cycles.diffuse_bounces = args.bounces
    cycles.glossy_bounces = args.bounces
    cycles.transmission_bounces = args.bounces
    cycles.volume_bounces = args.bounces
    cycles.transparent_max_bounces = args.bounces
    cycles.caustics_reflective = True
    cycles.caustics_refractive = True
    cycles.pixel_filter_type = "BOX"
    cycles.filter_width = 1.0
    if not args.cycles_defaults:
        cycles.use_adaptive_sampling = False
        cycles.sample_clamp_direct = 0.0
        cycles.sample_clamp_indirect = 0.0
        cycles.blur_glossy = 0.0

    bpy.ops.render.render(write_still=True)


def emission_only(nodes, strength):
    """One-sided emission: nothing behind."""
    emission = nodes.new("ShaderNodeEmission")
    emission.inputs["Color"].default_value = (1.0, 1.0, 1.0, 1.0)
    emission.inputs["Strength"].default_value = strength
    black = nodes.new("ShaderNodeBsdfDiffuse")
    black.inputs["Color"].default_value = (0.0, 0.0, 0.0, 1.0)
    geometry = nodes.new("ShaderNodeNewGeometry")
    mix = nodes.new("ShaderNodeMixShader")
    links = emission.id_data.links
    links.new(geometry.outputs["Backfacing"], mix.inputs["Fac"])
    links.new(emission.outputs[0], mix.inputs[1])
    links.new(black.outputs[0], mix.inputs[2])
    return mix.outputs[0]


#
# The driver.
#

def pinned(args, command):
    return ["flock", args.lock, "taskset", "-c", args.cores] + command


def run_lanterrow(args, scene, threads, spectrum, seed, folder):
    """Render seconds and the image's path."""
    os.makedirs(folder, exist_ok=True)
    output = subprocess.run(
        pinned(args, [args.benchmark, "--scene", scene, "--spectrum", spectrum, "--threads", str(threads),
                      "--kernel", "bvh", "--bounces", str(args.bounces), "--repetitions", "1", "--seed", str(seed),
                      "--images", folder, "--machine"]),
        check=True, stdout=subprocess.PIPE, universal_newlines=True).stdout
    seconds = float(re.search(r"^render .* seconds=([0-9.]+)", output, re.M).group(1))
    return seconds, os.path.join(folder, "{}-bvh-{}-{}.exr".format(scene, spectrum, threads))


def run_cycles(args, scene, threads, seed, path, mesh_file):
    command = [args.blender, "-b", "--factory-startup", "--debug-cycles", "--python", os.path.abspath(__file__),
               "--", "--scene", scene, "--threads", str(threads), "--seed", str(seed), "--bounces", str(args.bounces),
               "--output", path]
    if mesh_file:
        command += ["--mesh-file", mesh_file]
    if args.cycles_defaults:
        command.append("--cycles-defaults")
    result = subprocess.run(pinned(args, command), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            universal_newlines=True)
    match = re.search(r"Render time \(without synchronization\): ([0-9.e+-]+)", result.stdout)
    if result.returncode != 0 or match is None or not os.path.exists(path):
        sys.exit("Blender failed:\n" + result.stdout[-4000:])
    return float(match.group(1)), path


def read_rgb(path):
    """Width, height and the RGB floats of an image, through oiiotool and a FITS file (big-endian
    floats after a header of 2880-byte blocks of 80-character cards, channels interleaved)."""
    fits = path + ".fits"
    subprocess.run(["oiiotool", path, "--ch", "R,G,B", "-d", "float", "-o", fits], check=True)
    with open(fits, "rb") as f:
        data = f.read()
    os.remove(fits)
    cards, offset = {}, 0
    while True:
        block = data[offset:offset + 2880].decode("ascii")
        offset += 2880
        for i in range(0, 2880, 80):
            card = block[i:i + 80]
            if "=" in card[:10]:
                cards[card[:8].strip()] = card[10:].split("/")[0].strip()
        if any(block[i:i + 80].startswith("END") for i in range(0, 2880, 80)):
            break
    assert cards["BITPIX"] == "-32" and cards["NAXIS1"] == "3"
    width, height = int(cards["NAXIS2"]), int(cards["NAXIS3"])
    values = array.array("f")
    values.frombytes(data[offset:offset + width * height * 12])
    if sys.byteorder == "little":
        values.byteswap()
    return width, height, values


def noise_figures(paths):
    """Relative noise of one image over the whole image and its quadrants, and spikes per image."""
    images = [read_rgb(p) for p in paths]
    width, height = images[0][0], images[0][1]
    n = len(images)
    quadrant_sums = [[0.0, 0.0] for _ in range(5)]    # variance sum, value sum; 4 = whole image
    spikes = [0, 0]
    for i in range(width * height):
        quadrant = (2 if i // width >= height // 2 else 0) + (1 if i % width >= width // 2 else 0)
        lums = []
        for c in range(3):
            v = [img[2][3 * i + c] for img in images]
            mean = sum(v) / n
            var = sum((x - mean) ** 2 for x in v) / (n - 1)
            for q in (quadrant, 4):
                quadrant_sums[q][0] += var
                quadrant_sums[q][1] += mean
        for img in images:
            r, g, b = img[2][3 * i: 3 * i + 3]
            lums.append(0.2126 * r + 0.7152 * g + 0.0722 * b)
        median = statistics.median(lums)
        spikes[0] += sum(1 for x in lums if x > median + 1.0)
        spikes[1] += sum(1 for x in lums if x > median + 4.0)
    relative = [math.sqrt(v / (3 * width * height / (4 if q < 4 else 1))) /
                (m / (3 * width * height / (4 if q < 4 else 1))) if m > 0 else 0.0
                for q, (v, m) in enumerate(quadrant_sums)]
    means = [m / (3 * width * height / (4 if q < 4 else 1)) for q, (v, m) in enumerate(quadrant_sums)]
    return {"noise": relative[4], "quadrants": relative[:4], "mean": means[4],
            "spikes": [s / n for s in spikes]}


def spread(values, digits=2):
    return "{:.{d}f} [{:.{d}f}-{:.{d}f}]".format(statistics.median(values), min(values), max(values), d=digits)


def driver_main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--benchmark", action="append", metavar="[NAME=]BIN",
                        help="a build's lanterrow-cornell-benchmark (default build/bin/...); repeat to compare "
                             "builds, each rendered in every repetition")
    parser.add_argument("--blender", default="blender")
    parser.add_argument("--scene", action="append", choices=SCENES)
    parser.add_argument("--threads", action="append", type=int)
    parser.add_argument("--spectrum", action="append", choices=["rgb", "spectral"])
    parser.add_argument("--bounces", type=int, default=8, help="every bounce limit of both renderers (default 8; "
                        "0: direct lighting only)")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--noise-seeds", type=int, default=5, help="untimed renders added for the noise (default 5)")
    parser.add_argument("--cores", default="10-13")
    parser.add_argument("--lock", default="/tmp/bench-cores.lock")
    parser.add_argument("--cycles-defaults", action="store_true")
    parser.add_argument("--keep", help="folder that keeps the images (default: a temporary one)")
    args = parser.parse_args()
    builds = []
    for i, given in enumerate(args.benchmark or ["build/bin/lanterrow-cornell-benchmark"]):
        name, _, path = given.rpartition("=")
        builds.append((name or ("lanterrow" if not args.benchmark or len(args.benchmark) == 1 else "build{}".format(i + 1)),
                       os.path.abspath(path)))
    scenes = args.scene or SCENES
    thread_counts = args.threads or [4]
    spectra = args.spectrum or ["rgb"]

    work = args.keep or tempfile.mkdtemp(prefix="cycles_side_by_side.")
    os.makedirs(work, exist_ok=True)
    mesh_file = None
    if "mesh" in scenes:
        mesh_file = os.path.join(work, "sphere.obj")
        if not os.path.exists(mesh_file):
            subprocess.run([builds[0][1], "--write-mesh", mesh_file], check=True)

    def lanterrow(build, scene, threads, spectrum, seed):
        """Render seconds, and the image kept when it is one of the noise's."""
        args.benchmark = build[1]
        seconds, path = run_lanterrow(args, scene, threads, spectrum, seed, os.path.join(work, "tmp"))
        kept = os.path.join(work, "{}-{}-{}-{}-{}.exr".format(build[0], scene, threads, spectrum, seed))
        shutil.move(path, kept)
        return seconds, kept

    def cycles(scene, threads, seed):
        path = os.path.join(work, "cycles-{}-{}-{}.exr".format(scene, threads, seed))
        return run_cycles(args, scene, threads, seed, path, mesh_file if scene == "mesh" else None)

    print("Lanterrow / Cycles, {} repetitions, {} bounces, cores {}{}".format(
        args.repetitions, args.bounces, args.cores, ", Cycles' defaults" if args.cycles_defaults else ""))
    for scene in scenes:
        images = {name: [] for name, _ in builds + [("cycles", None)]}
        for threads in thread_counts:
            noise_run = threads == thread_counts[0]
            times = {(name, spectrum): [] for name, _ in builds for spectrum in spectra}
            times["cycles"] = []
            for seed in range(1, args.repetitions + 1):
                for build in builds:
                    for spectrum in spectra:
                        seconds, path = lanterrow(build, scene, threads, spectrum, seed)
                        times[(build[0], spectrum)].append(seconds)
                        if spectrum == "rgb" and noise_run:
                            images[build[0]].append(path)
                seconds, path = cycles(scene, threads, seed)
                times["cycles"].append(seconds)
                if noise_run:
                    images["cycles"].append(path)
            for name, _ in builds:
                for spectrum in spectra:
                    ratios = [a / b for a, b in zip(times[(name, spectrum)], times["cycles"])]
                    print("{:8} {:2} threads {:8} {}: {} s, Cycles {} s, ratio {}".format(
                        scene, threads, spectrum, name, spread(times[(name, spectrum)]), spread(times["cycles"]),
                        spread(ratios, 3)))
            sys.stdout.flush()

        if "rgb" in spectra:
            threads = thread_counts[0]
            for seed in range(args.repetitions + 1, args.repetitions + 1 + args.noise_seeds):
                for build in builds:
                    images[build[0]].append(lanterrow(build, scene, threads, "rgb", seed)[1])
                images["cycles"].append(cycles(scene, threads, seed)[1])
            theirs = noise_figures(images["cycles"])
            for name, _ in builds:
                ours = noise_figures(images[name])
                print("{:8} noise over {} seeds, {}: relative noise {:.4f}, Cycles {:.4f}, ratio {:.3f}; "
                      "quadrants {}; means {:.4f} / {:.4f}; spikes per image (>1, >4) {:.0f} {:.0f} / {:.0f} {:.0f}".format(
                          scene, len(images[name]), name, ours["noise"], theirs["noise"], ours["noise"] / theirs["noise"],
                          " ".join("{:.3f}".format(a / b) if b > 0 else "-"
                                   for a, b in zip(ours["quadrants"], theirs["quadrants"])),
                          ours["mean"], theirs["mean"], ours["spikes"][0], ours["spikes"][1],
                          theirs["spikes"][0], theirs["spikes"][1]))
            sys.stdout.flush()

    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    try:
        import bpy  # noqa: F401
        inside_blender = True
    except ImportError:
        inside_blender = False

    if inside_blender:
        blender_main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
    else:
        driver_main()
