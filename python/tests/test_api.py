"""Every public name has a docstring, and the stubs installed beside the
module declare exactly the module's public names and members."""

import ast
import inspect
from pathlib import Path

import tarnvale


def public(names):
    return {n for n in names if not n.startswith("_")}


def stub_tree():
    stub = Path(tarnvale.__file__).with_name("tarnvale.pyi")
    return ast.parse(stub.read_text())


def test_every_public_name_has_a_docstring():
    assert tarnvale.__doc__
    for name in public(dir(tarnvale)):
        value = getattr(tarnvale, name)
        assert inspect.getdoc(value), name
        if inspect.isclass(value) and not issubclass(value, BaseException):
            for member in public(vars(value)):
                assert inspect.getdoc(getattr(value, member)), f"{name}.{member}"


def test_stubs_declare_the_module_as_it_is():
    tree = stub_tree()
    declared = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            members = set()
            if isinstance(node, ast.ClassDef):
                members = {n.name for n in node.body if isinstance(n, ast.FunctionDef)}
                members |= {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
            declared[node.name] = public(members)
    typing_only = {"OverrideRow", "RemovedRow", "ModelSource"}  # TypedDicts for the stubs' signatures, not in the module
    assert set(declared) - typing_only == public(dir(tarnvale))
    for name, members in declared.items():
        value = getattr(tarnvale, name, None)
        if inspect.isclass(value) and not issubclass(value, BaseException):
            assert members == public(vars(value)), name
