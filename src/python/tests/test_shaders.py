import unittest

import lanterrow as lwr

from test_project import recorded


class TestShaderCompiler(unittest.TestCase):
    def test_compiling_fails_without_an_osl_runtime(self):
        compiler = lwr.ShaderCompiler("stdosl.h")
        compiler.add_option("-O2")
        compiler.clear_options()
        result, messages = recorded(lambda: compiler.compile_buffer("shader s() {}"))
        self.assertIsNone(result)
        self.assertTrue(any("this build has no OSL runtime" in message for _, message in messages), messages)

    def test_text_arguments(self):
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler(b"stdosl.h")
        with self.assertRaises(TypeError):
            lwr.ShaderCompiler("stdosl.h").compile_buffer(b"shader s() {}")


if __name__ == "__main__":
    unittest.main()
