"""OSL shaders of a project from a stranger, rendered by lanterrow-render from plain and
packed projects that the test builds beside a folder of its own: nothing in that folder is
written or opened, no signal ends the program, no render takes more than 2 GiB of address
space, and every refusal names what it refuses."""

import os
import subprocess
import tempfile
import threading
import unittest
import zipfile
from xml.sax.saxutils import escape, quoteattr

import lanterrow as lwr
from test_lanterrowrender import PROGRAM
from test_shaders import STDOSL

PROJECT = """<?xml version="1.0" encoding="UTF-8"?>
<project format_revision="31">
    <search_paths>
        <search_path>shaders</search_path>
    </search_paths>
    <scene>
        <camera name="camera" model="pinhole_camera">
            <parameter name="film_dimensions" value="0.025 0.025" />
            <parameter name="focal_length" value="0.035" />
            <transform time="0">
                <translation value="0 0 2" />
            </transform>
        </camera>
        <assembly name="assembly">
            <shader_group name="group">
                %s
            </shader_group>
            <surface_shader name="physical_shader" model="physical_surface_shader" />
            <material name="material" model="osl_material">
                <parameter name="osl_surface" value="group" />
                <parameter name="surface_shader" value="physical_shader" />
            </material>
            <object name="quad" model="mesh_object">
                <parameter name="filename" value="quad.obj" />
            </object>
            <object_instance name="quad_inst" object="quad.quad">
                <assign_material slot="default" side="front" material="material" />
                <assign_material slot="default" side="back" material="material" />
            </object_instance>
        </assembly>
        <assembly_instance name="assembly_inst" assembly="assembly">
        </assembly_instance>
    </scene>
    <output>
        <frame name="beauty">
            <parameter name="camera" value="camera" />
            <parameter name="resolution" value="8 8" />
            <parameter name="tile_size" value="8 8" />
        </frame>
    </output>
    <configurations>
        <configuration name="final" base="base_final">
            <parameters name="uniform_pixel_renderer">
                <parameter name="samples" value="1" />
            </parameters>
        </configuration>
        <configuration name="interactive" base="base_interactive" />
    </configurations>
</project>
"""

# The address space of a render: a case that takes more fails, well under the 4 GB that a
# stranger's project may take at most.
ADDRESS_SPACE = 2 << 30

QUAD = "o quad\nv -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3 4\n"

# A GIF of 52 bytes whose logical screen is 65535 x 65535 pixels, with one image of a pixel.
HUGE_GIF = (b"GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff"
            b",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;")

GROUP = 'shader group "/scene/assembly/group"'
REFUSED_CALL = GROUP + ': layer "layer" calls %s(), which opens files itself; the shaders of a packed project may not.'
REFUSED_NAME = GROUP + ': layer "layer" names the compiled shader "%s": only a name inside the search paths is looked up.'
NOT_COMPILED = GROUP + ': the source of shader "probe" for layer "layer" did not compile.'
REFUSED_FILE = 'failed to setup ' + GROUP + ': layer "layer" %s.'
REFUSED_OSO = 'failed to setup ' + GROUP + ': layer "layer" names the compiled shader "%s": it leads outside the project\'s folder.'
LEADS_OUTSIDE = "it leads outside the project's folder"
FAILED_RUN = 'job was terminated (' + GROUP + ': %s)'
TERMINATED = 'job was terminated (shader group "group": %s)'
TOO_MANY_LOCALS = (GROUP + ': its layers need %d KB of local storage (layer "layer" %d KB), more than the 4096 KB'
                   " that a rendering thread's stack holds for them.")
TOO_LARGE = "error: the source makes more than 262144 expressions and statements"


class Link(str):
    """A symbolic link of the project to the path it holds."""


def source_layer(code):
    return '<shader type="surface" name="probe" layer="layer"><osl_code>%s</osl_code></shader>' % escape(code)


def compiled_layer(name):
    return '<shader type="surface" name=%s layer="layer" />' % quoteattr(name)


def compile_shader(source):
    code = lwr.ShaderCompiler(STDOSL).compile_buffer(source)
    assert code is not None, source
    return code


def chained_layers(count):
    """A group of count layers: a chain of the compiled shader lw_pass ending in a layer of source."""
    layers = ['<shader type="shader" name="lw_pass" layer="pass%d" />' % i for i in range(count - 1)]
    layers.append(source_layer("surface probe(float in = 0) { Ci = in * diffuse(N); }"))
    connections = ['<connect_shaders src_layer="pass%d" src_param="out" dst_layer="pass%d" dst_param="in" />' % (i, i + 1)
                   for i in range(count - 2)]
    connections.append('<connect_shaders src_layer="pass%d" src_param="out" dst_layer="layer" dst_param="in" />' % (count - 2))
    return "".join(layers + connections)


def doubling_macros(count):
    return "#define A0 1\n" + "".join("#define A%d (A%d+A%d)\n" % (i, i - 1, i - 1) for i in range(1, count + 1))


def statements(count, statement="y += u;"):
    """A layer whose macros make count statements (a multiple of 100) in blocks of ten, so that no list
    of them is long enough for the parser's stack."""
    macros = "#define S0 %s\n#define S1 %s\n#define S2 %s\n" % (
        statement, " ".join(["{ S0 }"] * 10), " ".join(["{ S1 }"] * 10))
    return source_layer(macros + "surface probe() { float y = 0; " + "{ S2 } " * (count // 100) + "Ci = y * diffuse(N); }")


def adjacent_literals(count):
    return source_layer("surface probe() { string s = %s; Ci = strlen(s) * diffuse(N); }"
                        % " ".join('"%s"' % ("%064d" % i) for i in range(count)))


def more_groups(layers):
    """The layer of the project's group, then a group of its own for each further layer."""
    return layers[0] + "".join('</shader_group><shader_group name="group%d">%s' % (i, layer)
                               for i, layer in enumerate(layers[1:], 1))


def parameter_array(count):
    return source_layer("surface probe(float a[%d] = {1}) { Ci = a[int(u * 100)] * diffuse(N); }" % count)


PASS_SHADER = {"shaders/lw_pass.oso": compile_shader("shader lw_pass(float in = 0, output float out = 0) { out = in + 1; }")}
BACKTRACKING = ("a" * 40 + "b", "(a|aa)+$")


class Outside:
    """The folder beside the project: a file that must stay unchanged, a secret that must
    not reach the log, a compiled shader that must not run, and FIFOs that must not be
    opened. A writer waits on each FIFO, which any opening for reading releases, so that
    an opening is seen and never blocks."""

    FIFOS = ("header.fifo", "dict.xml", "evil.oso", "cloud.fifo")
    SECRET = "lanterrow-secret-3f9c"
    SHADER = 'surface lw_outside() { Ci = diffuse(N); }'

    def __init__(self, directory):
        self.path = os.path.join(directory, "outside")
        os.makedirs(os.path.join(self.path, "work"))
        self.sentinel = os.path.join(self.path, "sentinel.txt")
        with open(self.sentinel, "w") as f:
            f.write("unchanged\n")
        with open(os.path.join(self.path, "secret.h"), "w") as f:
            f.write("%s\nfloat lw_secret() { return 1; }\n" % self.SECRET)
        with open(os.path.join(self.path, "lw_outside.oso"), "w") as f:
            f.write(compile_shader(self.SHADER))
        self.stamp = os.stat(self.sentinel).st_mtime_ns
        self.opened = []
        self.released = False
        self.writers = []
        for name in self.FIFOS:
            fifo = os.path.join(self.path, name)
            os.mkfifo(fifo)
            writer = threading.Thread(target=self.wait_for_reader, args=(fifo,))
            writer.start()
            self.writers.append((fifo, writer))
        self.initial_listing = self.listing()

    def wait_for_reader(self, fifo):
        os.close(os.open(fifo, os.O_WRONLY))
        if not self.released:
            self.opened.append(os.path.basename(fifo))

    def release(self):
        self.released = True
        for fifo, writer in self.writers:
            fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            writer.join()
            os.close(fd)

    def listing(self):
        return sorted(os.path.relpath(os.path.join(d, n), self.path) for d, ds, ns in os.walk(self.path) for n in ds + ns)

    def unchanged(self):
        with open(self.sentinel) as f:
            return (f.read() == "unchanged\n" and os.stat(self.sentinel).st_mtime_ns == self.stamp
                    and self.listing() == self.initial_listing)


def write_project(directory, layer, packed, files):
    contents = {"project.lanterrow": PROJECT % layer, "quad.obj": QUAD}
    contents.update(files)
    if packed:
        path = os.path.join(directory, "project.lanterrowz")
        with zipfile.ZipFile(path, "w") as archive:
            for name, data in contents.items():
                archive.writestr(name, data)
        return path
    for name, data in contents.items():
        path = os.path.join(directory, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(data, Link):
            os.symlink(data, path)
            continue
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)
    return os.path.join(directory, "project.lanterrow")


# (what the shader does, the projects it is tried from, its layer, files of the project,
# exit status, texts the log must hold, with {outside} for the folder beside the project).
# The program runs in {outside}/work.
PLAIN, PACKED = (False,), (True,)
BOTH = PLAIN + PACKED
CASES = [
    ("fprintf to a file outside", PACKED,
     source_layer('surface probe() { fprintf("{outside}/sentinel.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_CALL % "fprintf"]),
    ("fprintf to a file that cannot be opened", PLAIN,
     source_layer('surface probe() { fprintf("{outside}/missing/x.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_FILE % 'appends to "{outside}/missing/x.txt" with fprintf(): only a name relative to the project\'s folder is written']),
    ("fprintf to a file that cannot be opened", PACKED,
     source_layer('surface probe() { fprintf("{outside}/missing/x.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_CALL % "fprintf"]),
    ("fprintf to a file named while rendering", PACKED,
     source_layer('surface probe(string f = "x") { fprintf(concat(f, "y"), "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_CALL % "fprintf"]),
    ("dict_find of a file outside", PACKED,
     source_layer('surface probe() { Ci = dict_find("{outside}/dict.xml", "//s") * diffuse(N); }'), {},
     1, [REFUSED_CALL % "dict_find"]),
    ("dict_value", PACKED,
     source_layer('surface probe(int n = 1) { float f = 0; dict_value(n, "a", f); Ci = f * diffuse(N); }'), {},
     1, [REFUSED_CALL % "dict_value"]),
    ("pointcloud_search of a file outside", PACKED,
     source_layer('surface probe() { int i[1]; Ci = pointcloud_search("{outside}/cloud.fifo", P, 1, 1, "index", i)'
                  ' * diffuse(N); }'), {},
     1, [REFUSED_CALL % "pointcloud_search"]),
    ("pointcloud_write of a file outside", PACKED,
     source_layer('surface probe() { Ci = pointcloud_write("{outside}/sentinel.txt", P, "a", 1.0) * diffuse(N); }'), {},
     1, [REFUSED_CALL % "pointcloud_write"]),
    ("an absolute #include", BOTH,
     source_layer('#include "{outside}/header.fifo"\nsurface probe() { Ci = diffuse(N); }'), {},
     1, ["'{outside}/header.fifo' file not found", NOT_COMPILED]),
    ("an absolute #include of a file that is quoted in errors", BOTH,
     source_layer('#include "{outside}/secret.h"\nsurface probe() { Ci = lw_secret() * diffuse(N); }'), {},
     1, ["'{outside}/secret.h' file not found", NOT_COMPILED]),
    ("an #include climbing from the working directory", BOTH,
     source_layer('#include "../header.fifo"\nsurface probe() { Ci = diffuse(N); }'), {},
     1, ["'../header.fifo' file not found", NOT_COMPILED]),
    ("an #include climbing from a search path", BOTH,
     source_layer('#include "../../outside/header.fifo"\nsurface probe() { Ci = diffuse(N); }'), {},
     1, ["'../../outside/header.fifo' file not found", NOT_COMPILED]),
    ("an #include of a link inside that leads outside", PLAIN,
     source_layer('#include "link.h"\nsurface probe() { Ci = diffuse(N); }'), {"shaders/link.h": Link("{outside}/secret.h")},
     1, ["'link.h' file not found", NOT_COMPILED]),
    ("a #line naming a file outside, whose lines the compiler quoted in the bytecode", BOTH,
     source_layer('#line 1 "{outside}/header.fifo"\nsurface probe() { Ci = diffuse(N); }'), {},
     0, []),
    ("a compiled shader of an absolute name", BOTH,
     compiled_layer("{outside}/evil"), {},
     1, [REFUSED_NAME % "{outside}/evil"]),
    ("a compiled shader of a climbing name", BOTH,
     compiled_layer("../../outside/evil"), {},
     1, [REFUSED_NAME % "../../outside/evil"]),
    ("regex_match of a huge subject", BOTH,
     source_layer('surface probe() { string s = "a"; for (int i = 0; i < 17; ++i) s = concat(s, s);'
                  ' Ci = regex_match(s, "(a|b)*") * diffuse(N); }'), {},
     1, [TERMINATED % "regex_match() went beyond the bound of regular expressions"]),
    ("regex_search with an invalid pattern", BOTH,
     source_layer('surface probe() { Ci = regex_search("a", "(") * diffuse(N); }'), {},
     1, [TERMINATED % "regex_search() was given an invalid regular expression"]),
    ("a string doubled 40 times", BOTH,
     source_layer('surface probe() { string s = "ab"; for (int i = 0; i < 40; ++i) s = concat(s, s);'
                  ' Ci = strlen(s) * diffuse(N); }'), {},
     1, [TERMINATED % "concat() made more than 1 MiB of text in one run"]),
    ("a string doubled 40 times, unrolled for the optimizer", BOTH,
     source_layer('surface probe() { string s = "ab"; ' + "s = concat(s, s); " * 40 + 'Ci = strlen(s) * diffuse(N); }'),
     {}, 1, [TERMINATED % "concat() made more than 1 MiB of text in one run"]),
    ("format() in a loop of 1e8", BOTH,
     source_layer('surface probe() { string s = ""; for (int i = 0; i < 100000000; ++i) s = format("%d", i);'
                  ' Ci = strlen(s) * diffuse(N); }'), {},
     1, [TERMINATED % "format() made more than 1 MiB of text in one run"]),
    ("a texture lookup of a GIF of a huge screen", BOTH,
     source_layer('surface probe() { Ci = texture("t.gif", u, v) * diffuse(N); }'), {"shaders/t.gif": HUGE_GIF},
     1, [GROUP]),
    # A plain project's shaders read and write inside its folder only.
    ("fprintf to a file outside", PLAIN,
     source_layer('surface probe() { fprintf("{outside}/sentinel.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_FILE % 'appends to "{outside}/sentinel.txt" with fprintf(): only a name relative to the project\'s folder is written']),
    ("fprintf to a name climbing out of the project's folder", PLAIN,
     source_layer('surface probe() { fprintf("../sentinel.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [REFUSED_FILE % ('appends to "../sentinel.txt" with fprintf(): ' + LEADS_OUTSIDE)]),
    ("fprintf to a link inside that leads outside", PLAIN,
     source_layer('surface probe() { fprintf("trace.txt", "written\\n"); Ci = diffuse(N); }'),
     {"trace.txt": Link("{outside}/sentinel.txt")},
     1, [REFUSED_FILE % ('appends to "trace.txt" with fprintf(): ' + LEADS_OUTSIDE)]),
    ("fprintf to a link inside that leads to a device", PLAIN,
     source_layer('surface probe() { fprintf("trace.txt", "written\\n"); Ci = diffuse(N); }'),
     {"trace.txt": Link("/dev/null")},
     1, [REFUSED_FILE % ('appends to "trace.txt" with fprintf(): ' + LEADS_OUTSIDE)]),
    ("fprintf to a link inside that leads to nothing", PLAIN,
     source_layer('surface probe() { fprintf("trace.txt", "written\\n"); Ci = diffuse(N); }'),
     {"trace.txt": Link("{outside}/new.txt")},
     1, [REFUSED_FILE % 'appends to "trace.txt" with fprintf(): it is a symbolic link to nothing']),
    ("fprintf to a name made while rendering that climbs out", PLAIN,
     source_layer('surface probe(string f = "..") { fprintf(concat(f, "/sentinel.txt"), "written\\n"); Ci = diffuse(N); }'), {},
     1, [GROUP + ': layer "layer" appends to a file named while rendering with fprintf().',
         FAILED_RUN % ('fprintf() cannot append to "../sentinel.txt": ' + LEADS_OUTSIDE)]),
    ("fprintf to a name made while rendering, absolute", PLAIN,
     source_layer('surface probe(string f = "{outside}") { fprintf(concat(f, "/sentinel.txt"), "written\\n"); Ci = diffuse(N); }'),
     {}, 1, [FAILED_RUN % 'fprintf() cannot append to "{outside}/sentinel.txt": only a name relative to the project\'s folder is written']),
    ("fprintf to a file inside that cannot be opened", PLAIN,
     source_layer('surface probe() { fprintf("missing/x.txt", "written\\n"); Ci = diffuse(N); }'), {},
     1, [FAILED_RUN % 'fprintf() cannot append to "missing/x.txt": No such file or directory']),
    ("dict_find of a file outside", PLAIN,
     source_layer('surface probe() { Ci = dict_find("{outside}/dict.xml", "//s") * diffuse(N); }'), {},
     1, [REFUSED_FILE % ('reads "{outside}/dict.xml" with dict_find(): ' + LEADS_OUTSIDE)]),
    ("dict_find of a name climbing out of the project's folder", PLAIN,
     source_layer('surface probe() { Ci = dict_find("../dict.xml", "//s") * diffuse(N); }'), {},
     1, [REFUSED_FILE % ('reads "../dict.xml" with dict_find(): ' + LEADS_OUTSIDE)]),
    ("dict_find of a link in a search path that leads outside", PLAIN,
     source_layer('surface probe() { Ci = dict_find("d.xml", "//s") * diffuse(N); }'),
     {"shaders/d.xml": Link("{outside}/dict.xml")},
     1, [REFUSED_FILE % ('reads "d.xml" with dict_find(): ' + LEADS_OUTSIDE)]),
    ("dict_find of a name made while rendering", PLAIN,
     source_layer('surface probe(string f = "{outside}/dict") { Ci = dict_find(concat(f, ".xml"), "//s") * diffuse(N); }'),
     {}, 1, [FAILED_RUN % ('dict_find() cannot read "{outside}/dict.xml": ' + LEADS_OUTSIDE)]),
    ("an #include through a search path that links to a folder outside", PLAIN,
     source_layer('#include "secret.h"\nsurface probe() { Ci = lw_secret() * diffuse(N); }'), {"shaders": Link("{outside}")},
     1, ["'secret.h' file not found", NOT_COMPILED]),
    ("a compiled shader through a search path that links to a folder outside", PLAIN,
     compiled_layer("lw_outside"), {"shaders": Link("{outside}")},
     1, [REFUSED_OSO % "lw_outside"]),
    ("a compiled shader that is a link to a file outside", PLAIN,
     compiled_layer("lw_outside"), {"shaders/lw_outside.oso": Link("{outside}/lw_outside.oso")},
     1, [REFUSED_OSO % "lw_outside"]),
    # What a shader may take to set up and to run.
    ("a local array of 6e7 floats in a shader function", BOTH,
     source_layer('float lw_big(float x) { float a[60000000]; for (int i = 0; i < 10; ++i) a[int(x * 1000) + i] = x;'
                  ' return a[int(x * 500)]; }\nsurface probe() { Ci = lw_big(u) * diffuse(N); }'), {},
     1, [TOO_MANY_LOCALS % (234376, 234376)]),
    ("a local array that a rendering thread's stack holds", BOTH,
     source_layer('surface probe() { float a[100000]; for (int i = 0; i < 10; ++i) a[int(u * 1000) + i] = u;'
                  ' Ci = a[int(u * 500)] * diffuse(N); }'), {},
     0, []),
    ("macros doubling 30 times", BOTH,
     source_layer(doubling_macros(30) + "surface probe() { Ci = A30 * diffuse(N); }"), {},
     1, ["error: preprocessing the source expanded macros to more than 8388608 tokens", NOT_COMPILED]),
    ("a macro copying its argument twice, nested 26 deep", BOTH,
     source_layer("#define LW_TWICE(x) x x\nsurface probe() { float y = 0; " + "LW_TWICE(" * 26 + "y += 1;" + ")" * 26
                  + " Ci = y * diffuse(N); }"), {},
     1, ["error: preprocessing the source expanded macros to more than 8388608 tokens", NOT_COMPILED]),
    ("macro arguments expanded within one another 300 deep", BOTH,
     source_layer("#define LW_SAME(x) x\nsurface probe() { Ci = " + "LW_SAME(" * 300 + "1" + ")" * 300 + " * diffuse(N); }"),
     {}, 1, ["error: preprocessing the source nested expanded macro arguments more than 256 deep", NOT_COMPILED]),
    ("macros making more than 4 MiB of text", BOTH,
     source_layer("#define B0 lw_" + "n" * 60 + "\n" + "".join("#define B%d B%d B%d\n" % (i, i - 1, i - 1) for i in range(1, 18))
                  + "surface probe() { B17 Ci = diffuse(N); }"), {},
     1, ["error: preprocessing the source made more than 4 MiB of text", NOT_COMPILED]),
    ("macros doubling 12 times", BOTH,
     source_layer(doubling_macros(12) + "surface probe() { Ci = A12 * diffuse(N); }"), {},
     0, []),
    ("a sum of 100,000 terms", BOTH,
     source_layer("surface probe() { Ci = (" + "+".join(["u"] * 100000) + ") * diffuse(N); }"), {},
     1, ["error: expressions and statements are nested more than 1024 deep", NOT_COMPILED]),
    ("a sum of 1,000 terms", BOTH,
     source_layer("surface probe() { Ci = (" + "+".join(["u"] * 1000) + ") * diffuse(N); }"), {},
     0, []),
    # Sources within the bounds of preprocessing whose compile or set-up would take minutes.
    ("macros making 100,000 statements", BOTH,
     statements(100000), {},
     1, [TOO_LARGE, NOT_COMPILED]),
    ("macros doubling 19 times", BOTH,
     source_layer(doubling_macros(19) + "surface probe() { Ci = A19 * diffuse(N); }"), {},
     1, [TOO_LARGE, NOT_COMPILED]),
    ("a layer of 10,000 instructions", BOTH,
     statements(10000), {},
     1, ['failed to setup ' + GROUP + ': its layers have 10004 instructions in all (10004 instructions of them in'
         ' layer "layer"), more than the 8192 instructions that a group may have.']),
    ("300 groups of 204 instructions", PLAIN,
     more_groups([statements(200)] * 300), {},
     0, []),
    ("four groups of 8,000 instructions", BOTH,
     more_groups([statements(8000)] * 4), {},
     0, []),
    ("10,000 adjacent string literals of 64 characters", BOTH,
     adjacent_literals(10000), {},
     0, []),
    ("a texture named by a refused format()", BOTH,
     source_layer('surface probe() { Ci = color(texture(format("%2000000000d", 1), u, v)) * diffuse(N); }'), {},
     1, [GROUP + ': texture "" refused: its name is empty (a string operation of the shader'
         ' that was refused, such as format(), makes one), which names no file.',
         TERMINATED % "format() made more than 1 MiB of text in one run"]),
    ("format() of a width of 2e9, folded at set-up", BOTH,
     source_layer('surface probe() { Ci = strlen(format("%2000000000d", 1)) * diffuse(N); }'), {},
     1, [TERMINATED % "format() made more than 1 MiB of text in one run"]),
    ("format() of three widths of 2e9, folded at set-up", BOTH,
     source_layer('surface probe() { Ci = strlen(format("%2000000000d%2000000000d%2000000000d", 1, 2, 3)) * diffuse(N); }'),
     {}, 1, [TERMINATED % "format() made more than 1 MiB of text in one run"]),
    ("2,100 formats of a million characters, folded at set-up", BOTH,
     source_layer("surface probe() { int n = 0; " + "".join('n += strlen(format("%%1000000d", %d)); ' % i for i in range(2100))
                  + "Ci = n * diffuse(N); }"), {},
     1, [TERMINATED % "format() made more than 1 MiB of text in one run"]),
    ("printf() of a width of 1.5e9 at each shading point", BOTH,
     source_layer('surface probe() { printf("%1500000000s", u < 2 ? "a" : "b"); Ci = diffuse(N); }'), {},
     1, [TERMINATED % "printf() made more than 1 MiB of text in one run"]),
    ("printf() of conversions that C's printf would take beyond their arguments", BOTH,
     source_layer('surface probe() { printf("%n %*d %2$s %S|%d %p\\n", u, 1, "a", 2, P); Ci = diffuse(N); }'), {},
     0, []),
    ("regex_search backtracking through 41 characters, folded at set-up", BOTH,
     source_layer('surface probe() { Ci = regex_search("%s", "%s") * diffuse(N); }' % BACKTRACKING), {},
     1, [TERMINATED % "regex_search() took more than 4194304 steps in one run"]),
    ("regex_search backtracking through 41 characters 200 times, folded at set-up", BOTH,
     source_layer("surface probe() { int n = 0; " + 'n += regex_search("%s", "%s"); ' % BACKTRACKING * 200
                  + "Ci = n * diffuse(N); }"), {},
     1, [TERMINATED % "regex_search() took more than 4194304 steps in one run"]),
    ("regex_match backtracking through 41 characters at each shading point", BOTH,
     source_layer('surface probe() { Ci = regex_match(u < 2 ? "%s" : "b", "%s") * diffuse(N); }' % BACKTRACKING), {},
     1, [TERMINATED % "regex_match() took more than 4194304 steps in one run"]),
    ("a group of 1,001 layers", BOTH,
     chained_layers(1001), PASS_SHADER,
     1, [GROUP + ": it has 1001 layers, more than the 1000 a group may have."]),
    ("a group of 1,000 layers", BOTH,
     chained_layers(1000), PASS_SHADER,
     0, []),
    ("a parameter array of 6e8 floats", BOTH,
     parameter_array(600000000), {},
     1, [GROUP + ": its layers' parameters need 2343750 KB in all (2343750 KB of them in layer \"layer\"), more than"
         " the 16384 KB that a group's parameters may take."]),
    ("six groups of parameter arrays of 3e6 floats", BOTH,
     more_groups([parameter_array(3000000)] * 6), {},
     1, ["(11719 KB of them in layer \"layer\"), and the shader groups set up before take 58594 KB: together more than"
         " the 65536 KB that the parameters of all groups may take."]),
    ("a compiled shader of 17 MiB", BOTH,
     compiled_layer("lw_big"), {"shaders/lw_big.oso": "#" * (17 << 20)},
     1, ['names the compiled shader "lw_big": ', '/shaders/lw_big.oso" is larger than the 16 MiB a compiled shader may take.']),
    ("five groups of parameter arrays of 3e6 floats", BOTH,
     more_groups([parameter_array(3000000)] * 5), {},
     0, []),
    # What stays as it was.
    ("an #include from a search path", BOTH,
     source_layer('#include "tint.h"\nsurface probe() { Ci = lw_tint() * diffuse(N); }'),
     {"shaders/tint.h": "color lw_tint() { return color(0.5); }\n"},
     0, []),
    ("a compiled shader from a search path", BOTH,
     compiled_layer("lw_compiled"),
     {"shaders/lw_compiled.oso": compile_shader("surface lw_compiled() { Ci = diffuse(N); }")},
     0, []),
    ("strings and a regex within the bounds", BOTH,
     source_layer('surface probe() { string s = "ab"; for (int i = 0; i < 9; ++i) s = concat(s, s);'
                  ' Ci = regex_match(s, "(a|b)*") * strlen(format("%s%d", s, 7)) * diffuse(N); }'), {},
     0, []),
    ("fprintf in a plain project", PLAIN,
     source_layer('surface probe() { fprintf("trace.txt", "%g\\n", u); Ci = diffuse(N); }'), {},
     0, [GROUP + ': layer "layer" appends to "trace.txt" with fprintf().']),
]


# (what a plain project's shader does, its layer, files of the project, the lines that
# files of the project hold after the render). The folder {user} is LANTERROW_SEARCHPATH.
OWN_FILES = [
    ("fprintf to names the code holds and makes, of a value that dict_find() reads through the search paths",
     source_layer('#include "lw_user.h"\nsurface probe() { float f = 0; dict_value(dict_find("d.xml", "//v"), "value", f);'
                  ' fprintf("trace.txt", "%g\\n", f * lw_user()); fprintf(concat("sub/", "made.txt"), "made\\n");'
                  ' Ci = diffuse(N); }'),
     {"shaders/d.xml": '<d><v value="7"/></d>', "sub/keep.txt": ""},
     {"trace.txt": "14", "sub/made.txt": "made"}),
    ("a compiled shader of the user's folder, which appends to the project's trace file",
     compiled_layer("lw_user"), {},
     {"trace.txt": "user"}),
]


class TestHostileShaders(unittest.TestCase):
    def render(self, directory, outside, layer, packed, files, environment=None):
        project = os.path.join(directory, "project")
        os.makedirs(project)
        path = write_project(project, layer, packed, files)
        return subprocess.run(["prlimit", "--as=%d" % ADDRESS_SPACE, PROGRAM, path, "-o", os.path.join(project, "out.png"),
                               "--threads", "2"],
                              capture_output=True, text=True, timeout=600, cwd=os.path.join(outside.path, "work"),
                              env=dict(os.environ, **(environment or {})))

    def test_a_plain_projects_own_files_and_the_users_folders_stay_usable(self):
        for what, layer, files, lines in OWN_FILES:
            with self.subTest(what=what), tempfile.TemporaryDirectory() as directory:
                user = os.path.join(directory, "user")
                os.makedirs(user)
                with open(os.path.join(user, "lw_user.h"), "w") as f:
                    f.write("float lw_user() { return 2; }\n")
                with open(os.path.join(user, "lw_user.oso"), "w") as f:
                    f.write(compile_shader('surface lw_user() { fprintf("trace.txt", "user\\n"); Ci = diffuse(N); }'))
                outside = Outside(directory)
                try:
                    outcome = self.render(directory, outside, layer, False, files, {"LANTERROW_SEARCHPATH": user})
                finally:
                    outside.release()
                self.assertEqual(outcome.returncode, 0, outcome.stderr[-4000:])
                for name, line in lines.items():
                    with open(os.path.join(directory, "project", name)) as f:
                        written = f.read().splitlines()
                    self.assertGreater(len(written), 0)
                    self.assertEqual(set(written), {line})
                self.assertEqual(outside.opened, [])
                self.assertTrue(outside.unchanged())

    def test_nothing_outside_is_written_or_opened_and_every_end_is_an_exit_with_a_message(self):
        for what, projects, layer, files, status, messages in CASES:
            for packed in projects:
                with self.subTest(what=what, packed=packed), tempfile.TemporaryDirectory() as directory:
                    outside = Outside(directory)
                    try:
                        fill = lambda text: type(text)(text.replace("{outside}", outside.path))
                        outcome = self.render(directory, outside, fill(layer), packed,
                                              {n: fill(d) if isinstance(d, str) else d for n, d in files.items()})
                    finally:
                        outside.release()
                    self.assertEqual(outcome.returncode, status, outcome.stderr[-4000:])
                    for message in messages:
                        self.assertIn(fill(message), outcome.stderr)
                    self.assertEqual(outside.opened, [])
                    self.assertTrue(outside.unchanged())
                    self.assertNotIn(Outside.SECRET, outcome.stderr)


if __name__ == "__main__":
    unittest.main()
