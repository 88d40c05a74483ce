"""Archive: opening, the directory, records, closing, and archives that are
missing, not archives, or damaged."""

import os
import random

import pytest

import tarnvale


def test_directory_and_records(small_pair):
    with tarnvale.Archive(small_pair.portal) as archive:
        ids = archive.ids()
        assert len(archive) == len(ids) > 0
        assert ids == sorted(set(ids))
        assert all(did in archive for did in ids)
        for absent in (0x08FFFFFF, -1, 1 << 32, "0x08000001", 1.0, None):
            assert absent not in archive
        surface = next(did for did in ids if did >> 24 == 0x08)
        data = archive.read(surface)
        assert isinstance(data, bytes) and len(data) > 0
        # The cell archive is an archive too.
        assert len(tarnvale.Archive(os.fspath(small_pair.cell))) > 0


def test_absent_record_is_key_error_with_the_library_text(small_pair):
    archive = tarnvale.Archive(small_pair.portal)
    with pytest.raises(KeyError, match="File ID 08FFFFFF not found"):
        archive.read(0x08FFFFFF)
    with pytest.raises(KeyError, match="File ID 08FFFFFF not found"):
        archive.surface(0x08FFFFFF)


def test_close_is_idempotent_and_a_closed_archive_refuses_calls(small_pair):
    with tarnvale.Archive(small_pair.portal) as archive:
        assert not archive.closed
    assert archive.closed
    archive.close()
    for call in (lambda: len(archive), archive.ids, lambda: archive.read(small_pair.showcase),
                 lambda: archive.surface(small_pair.showcase), lambda: tarnvale.survey(archive)):
        with pytest.raises(ValueError, match="is closed"):
            call()


def test_paths_the_operating_system_refuses(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        tarnvale.Archive(tmp_path / "absent.dat")
    assert missing.value.filename == str(tmp_path / "absent.dat")
    with pytest.raises(IsADirectoryError):
        tarnvale.Archive(tmp_path)


@pytest.mark.parametrize("content", [b"", b"not an archive\n" * 100, bytes(100)], ids=["empty", "text", "short"])
def test_a_file_that_is_no_archive_is_dat_error(tmp_path, content):
    path = tmp_path / "bad.dat"
    path.write_bytes(content)
    with pytest.raises(tarnvale.DatError) as raised:
        tarnvale.Archive(path)
    assert str(raised.value).startswith("Error: ")
    assert raised.value.messages and isinstance(raised.value, tarnvale.Error)


def damaged_copies(portal_bytes: bytes):
    """Truncations and overwritten bytes at places that matter: the header,
    the directory's first node, and scattered through the file."""
    size = len(portal_bytes)
    for keep in (64, 1024, size // 2, size - 1):
        yield f"truncated-{keep}", portal_bytes[:keep]
    rng = random.Random(7)
    for name, start, span in (("header", 0, 1024), ("directory", 1024, 8192), ("anywhere", 0, size)):
        for trial in range(6):
            data = bytearray(portal_bytes)
            for _ in range(64):
                data[rng.randrange(start, min(start + span, size))] = rng.randrange(256)
            yield f"{name}-{trial}", bytes(data)


def damaged_archives_that_open(small_pair, tmp_path):
    """The damaged copies of the small pair's portal archive whose directory
    still opens (the others must fail to open with DatError)."""
    for name, data in damaged_copies(small_pair.portal.read_bytes()):
        path = tmp_path / f"{name}.dat"
        path.write_bytes(data)
        try:
            archive = tarnvale.Archive(path)
        except tarnvale.DatError:
            continue
        yield archive


def test_damaged_archives_raise_and_never_crash(small_pair, tmp_path):
    """Every damaged copy either fails to open with an error, or opens and
    every record and surface either reads or raises one of the module's
    errors; the interpreter survives all of them."""
    expected = (tarnvale.Error, KeyError, ValueError)
    opened = 0
    for archive in damaged_archives_that_open(small_pair, tmp_path):
        opened += 1
        for did in archive.ids():
            try:
                archive.read(did)
                if did >> 24 == 0x08:
                    archive.surface(did).stats
            except expected:
                pass
        try:
            tarnvale.survey(archive, jobs=2)
        except tarnvale.Error:
            pass
    assert opened > 0  # some damage leaves the directory readable, so records are tried too


def test_records_the_archive_cannot_give_are_dat_error(small_pair, tmp_path):
    """Damage that leaves the directory readable can leave a record whose
    block chain runs past the end of the file: reading it, or decoding a
    surface that needs it, is the archive's failure (DatError), never a
    record's (ReadError)."""
    unreadable = 0
    for archive in damaged_archives_that_open(small_pair, tmp_path):
        for did in archive.ids():
            try:
                archive.read(did)
            except tarnvale.DatError as raised:
                unreadable += 1
                assert raised.messages[0] == f"get_file 0x{did:08X}"
                if did >> 24 == 0x08:
                    with pytest.raises(tarnvale.DatError):
                        archive.surface(did)
            except KeyError:
                pass
    assert unreadable > 0
