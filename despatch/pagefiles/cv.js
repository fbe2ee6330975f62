// The schedule diary and skips-hired-out pages: a booking icon's click shows its summary in
// the window's status line and in the line fixed at the foot of the page.
function st(text) {
  text = text.replace(/^\s+|\s+$/g, '');
  window.status = text;
  var line = document.getElementById('cvSummary');
  if (!line) {
    line = document.createElement('DIV');
    line.id = 'cvSummary';
    line.style.position = 'fixed';
    line.style.left = '0';
    line.style.right = '0';
    line.style.bottom = '0';
    line.style.padding = '3px 6px';
    line.style.background = '#FFFFE0';
    line.style.borderTop = '1px solid #999999';
    line.style.font = '9pt Arial, Helvetica, sans-serif';
    document.body.appendChild(line);
  }
  line.textContent = text;
  return true;
}
