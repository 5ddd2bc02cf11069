// Downloads: bytes offered as a file under a clean name.

// A file's name fit for a download or the folder: no path separators, no control characters.
export function cleanName(name) {
  let clean = String(name).replace(/[\u0000-\u001f\u007f-\u009f/\\]/g, '');
  clean = clean.trim();
  return clean === '' || clean === '.' || clean === '..' ? '' : clean;
}

// Offers bytes as a download under a file name.
export function download(bytes, name) {
  const blob = new Blob([bytes], { type: 'application/octet-stream' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = cleanName(name) || 'KVIRO-fil';
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}
