/**
 * Hands a text document to the platform's download: the browser's download in browser mode, the
 * desktop's save dialog in the window (the host answers a page download with a file chooser that
 * proposes `fileName`).
 */
export function downloadTextFile(fileName: string, text: string, mimeType: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: mimeType }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The download reads the blob after this call returns; free it once it surely has.
  window.setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
