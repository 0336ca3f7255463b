// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's own stations ("我的电台") and the directory search ("搜索电台") of the program's
// own site. Every change goes to the program's site server, which keeps the list; every text is
// put into the page as text, never as markup.
window.QuilloraMyStations = function (site) {
  var stations = []; // as the list shows them, each with its number ("id")
  var editing = 0; // the number of the station the form edits; 0 while it adds
  var limits = {maxImportBytes: Infinity, tooLarge: ''};
  var section = site.groupSection('我的电台');
  section.id = 'my-stations';
  // The list, in parts (see "the list" below).
  var pages = element('div', 'station-pages');
  section.replaceChild(pages, section.querySelector('ul'));
  var notice = element('p', 'notice');
  section.appendChild(notice);

  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function button(caption, action, name) {
    var made = element('button', 'small', caption);
    made.type = 'button';
    if (name) made.name = name;
    made.addEventListener('click', action);
    return made;
  }

  function say(text, failed) {
    notice.textContent = text || '';
    notice.className = failed ? 'notice failed' : 'notice';
  }

  // --- the form: add and edit ---
  var form = element('form', 'station-form');
  var fields = {};
  function field(name, caption, control) {
    var label = element('label', '', caption);
    control.name = name;
    label.appendChild(control);
    form.appendChild(label);
    fields[name] = control;
  }
  field('name', '名称', element('input'));
  field('stream', '直播地址', element('input'));
  fields.stream.type = 'url';
  fields.stream.placeholder = 'https://';
  var format = element('select');
  ['auto', 'mp3', 'aac', 'hls'].forEach(function (value) {
    var option = element('option', '', value);
    option.value = value;
    format.appendChild(option);
  });
  field('format', '格式', format);
  field('language', '语言', element('input'));
  field('description', '简介', element('input'));
  var submit = element('button', '', '添加电台');
  submit.type = 'submit';
  submit.name = 'add';
  form.appendChild(submit);
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var station = {};
    Object.keys(fields).forEach(function (name) { station[name] = fields[name].value; });
    var done = function () { clearForm(); say('已保存：' + station.name); };
    if (editing) change('PUT', '/api/stations/' + editing, station, replaced, done);
    else add(station, done);
  });
  section.appendChild(form);

  function clearForm() {
    editing = 0;
    form.reset();
    submit.textContent = '添加电台';
  }

  // --- import and export ---
  var files = element('div', 'station-files');
  var chooser = element('input');
  chooser.type = 'file';
  chooser.name = 'import';
  chooser.accept = '.json,.m3u,.m3u8,.pls';
  chooser.addEventListener('change', function () {
    var file = chooser.files[0];
    if (!file) return;
    // A file too large for any list the program keeps is not sent at all.
    if (file.size > limits.maxImportBytes) {
      chooser.value = '';
      return say(limits.tooLarge, true);
    }
    var kind = /\.pls$/i.test(file.name) ? 'pls' : /\.m3u8?$/i.test(file.name) ? 'm3u' : 'json';
    say('正在导入……');
    file.text().then(function (text) {
      site.sendJson('POST', '/api/stations/import?format=' + kind, text, function (status, answer) {
        chooser.value = '';
        if (status !== 200) return say('导入失败：' + (answer.error || status), true);
        append(answer.addedStations || []);
        say('已导入 ' + answer.added + ' 个电台');
      });
    });
  });
  var importLabel = element('label', '', '导入');
  importLabel.appendChild(chooser);
  files.appendChild(importLabel);
  ['json', 'm3u', 'pls'].forEach(function (kind) {
    files.appendChild(button('导出 ' + kind.toUpperCase(), function () {
      window.location.href = '/api/stations/export?format=' + kind;
      say('已导出到下载文件夹');
    }, 'export-' + kind));
  });
  section.appendChild(files);

  // --- the list ---
  // A long list is shown a page at a time: the other pages are in the document (so that every
  // station can be started by its name) but not displayed, which costs the engine no layout.
  // The stations go in a page at a time, between which the page answers the listener. The
  // buttons of a station are made once its page is shown, and answered by one listener.
  var kStationsAPage = 500;
  var itemsOf = {}; // the list item of each station, by its number
  var waiting = []; // stations still to be put in, in order
  var shown = null; // called once nothing is waiting
  var current = null; // the page shown
  // Yields to the page's other work without the delay timers get in a hidden page.
  var next = new MessageChannel();
  next.port1.onmessage = function () { putWaiting(); };

  var pager = element('div', 'station-pager');
  var previousPage = button('上一页', function () { showPage(current.previousElementSibling); }, 'previous-page');
  var pageNumber = element('input');
  pageNumber.type = 'number';
  pageNumber.name = 'page';
  pageNumber.min = 1;
  pageNumber.addEventListener('change', function () {
    var wanted = pages.children[Math.round(pageNumber.value) - 1];
    if (wanted) showPage(wanted); else showPage(current);
  });
  var pageCount = element('span', 'page-count');
  var nextPage = button('下一页', function () { showPage(current.nextElementSibling); }, 'next-page');
  [previousPage, pageNumber, pageCount, nextPage].forEach(function (part) { pager.appendChild(part); });
  section.insertBefore(pager, pages);

  function itemOf(station) {
    var item = site.stationItem(station);
    item.dataset.id = station.id;
    return item;
  }

  function furnish(item) {
    if (item.querySelector('button')) return;
    [['编辑', 'edit'], ['删除', 'remove'], ['上移', 'up'], ['下移', 'down']].forEach(function (pair) {
      var made = element('button', 'small', pair[0]);
      made.type = 'button';
      made.name = pair[1];
      item.appendChild(made);
    });
  }

  function showPage(page) {
    if (!page) return;
    if (current && current !== page) current.classList.remove('current');
    current = page;
    page.classList.add('current');
    Array.prototype.forEach.call(page.children, furnish);
    tellPages();
  }

  function tellPages() {
    var count = pages.childElementCount;
    pager.hidden = count < 2;
    if (!current) return;
    pageNumber.max = count;
    pageNumber.value = Array.prototype.indexOf.call(pages.children, current) + 1;
    pageCount.textContent = '/ ' + count + ' 页，共 ' + stations.length + ' 个电台';
  }

  function placed(item) {
    if (item.parentNode === current) furnish(item);
  }

  function lastPage() {
    var last = pages.lastElementChild;
    if (last && last.childElementCount < kStationsAPage) return last;
    last = pages.appendChild(element('ul', 'stations'));
    if (!current) showPage(last);
    return last;
  }

  function putWaiting() {
    var page = lastPage();
    var part = waiting.splice(0, kStationsAPage - page.childElementCount);
    var items = document.createDocumentFragment();
    part.forEach(function (station) {
      var item = itemOf(station);
      itemsOf[station.id] = item;
      items.appendChild(item);
    });
    page.appendChild(items);
    if (page === current) Array.prototype.forEach.call(page.children, furnish);
    tellPages();
    if (waiting.length) return next.port2.postMessage(null);
    var done = shown;
    shown = null;
    if (done) done();
  }

  function append(added, done) {
    added.forEach(function (station) { stations.push(station); });
    var idle = !waiting.length;
    waiting = waiting.concat(added);
    if (done) shown = done;
    if (idle) putWaiting();
  }

  function positionOf(id) {
    for (var i = 0; i < stations.length; i++) if (stations[i].id === id) return i;
    return -1;
  }

  pages.addEventListener('click', function (event) {
    var pressed = event.target.closest('button[name]');
    var item = pressed && pressed.closest('li[data-id]');
    if (!item) return;
    var id = Number(item.dataset.id);
    var at = positionOf(id);
    if (at < 0) return;
    if (pressed.name === 'edit') edit(at);
    else if (pressed.name === 'remove') remove(id);
    else if (pressed.name === 'up') move(id, at - 1);
    else if (pressed.name === 'down') move(id, at + 1);
  });

  // Sends one change; the answer names the station and where it is (or was).
  function change(method, address, body, apply, done) {
    site.sendJson(method, address, body, function (status, answer) {
      if (status !== 200) return say('无法保存：' + (answer.error || status), true);
      apply(answer.station, answer.position);
      if (done) done();
    });
  }

  // A station added is shown on its page.
  function add(station, done) {
    change('POST', '/api/stations', station, function (added) {
      append([added], function () { showPage(itemsOf[added.id].parentNode); });
    }, done);
  }

  function replaced(station, position) {
    stations[position] = station;
    var old = itemsOf[station.id];
    if (!old) return;
    var item = itemOf(station);
    itemsOf[station.id] = item;
    old.replaceWith(item);
    placed(item);
  }

  function removed(station, position) {
    stations.splice(position, 1);
    var item = itemsOf[station.id];
    delete itemsOf[station.id];
    if (!item) return;
    var page = item.parentNode;
    item.remove();
    if (!page.childElementCount) {
      if (page === current) showPage(page.previousElementSibling || page.nextElementSibling);
      page.remove();
      if (!pages.childElementCount) current = null;
    }
    tellPages();
  }

  // A station moved past the end of its page goes on to the next one.
  function moved(station, position) {
    var from = positionOf(station.id);
    stations.splice(from, 1);
    stations.splice(position, 0, station);
    var item = itemsOf[station.id];
    var after = itemsOf[(stations[position + 1] || {}).id];
    var before = itemsOf[(stations[position - 1] || {}).id];
    if (!item) return;
    if (after) after.parentNode.insertBefore(item, after);
    else if (before) before.parentNode.insertBefore(item, before.nextSibling);
    placed(item);
  }

  function edit(position) {
    var station = stations[position];
    editing = station.id;
    Object.keys(fields).forEach(function (name) { fields[name].value = station[name] || ''; });
    if (!fields.format.value) fields.format.value = 'auto';
    submit.textContent = '保存修改';
  }

  function remove(id) {
    clearForm();
    change('DELETE', '/api/stations/' + id, null, removed);
  }

  function move(id, to) {
    if (to < 0 || to >= stations.length) return;
    clearForm();
    change('POST', '/api/stations/' + id + '/move', {position: to}, moved);
  }

  function show(answer, done) {
    limits = answer;
    stations = [];
    itemsOf = {};
    waiting = [];
    current = null;
    while (pages.firstChild) pages.removeChild(pages.firstChild);
    if (answer.problem) say(answer.problem, true);
    append(answer.stations || [], done);
  }

  // --- the directory search ---
  var search = element('section', 'group search');
  search.id = 'station-search';
  search.appendChild(element('h2', '', '搜索电台'));
  var searchForm = element('form', 'search-form');
  var by = element('select');
  [['name', '名称'], ['language', '语言'], ['tag', '标签（如 news、learning）']].forEach(function (pair) {
    var option = element('option', '', pair[1]);
    option.value = pair[0];
    by.appendChild(option);
  });
  by.name = 'field';
  var words = element('input');
  words.name = 'q';
  words.type = 'search';
  words.placeholder = '搜索电台';
  var go = element('button', '', '搜索');
  go.type = 'submit';
  searchForm.appendChild(by);
  searchForm.appendChild(words);
  searchForm.appendChild(go);
  search.appendChild(searchForm);
  var searchNotice = element('p', 'notice');
  search.appendChild(searchNotice);
  var results = element('ul', 'results');
  search.appendChild(results);
  searchForm.addEventListener('submit', function (event) {
    event.preventDefault();
    if (!words.value.trim()) return;
    searchNotice.className = 'notice';
    searchNotice.textContent = '正在搜索……';
    site.getJson('/api/directory?field=' + encodeURIComponent(by.value) + '&q=' +
      encodeURIComponent(words.value.trim()), function (status, answer) {
      while (results.firstChild) results.removeChild(results.firstChild);
      if (status !== 200 || !answer) {
        searchNotice.className = 'notice failed';
        searchNotice.textContent = (answer && answer.error) || '无法连接电台目录：请检查网络连接';
        return;
      }
      searchNotice.textContent = '找到 ' + answer.stations.length + ' 个电台';
      answer.stations.forEach(showResult);
    });
  });

  function showResult(found) {
    var item = element('li', 'result');
    if (found.icon) {
      var icon = element('img', 'icon');
      icon.alt = '';
      icon.referrerPolicy = 'no-referrer';
      icon.addEventListener('error', function () { icon.style.visibility = 'hidden'; });
      icon.src = found.icon;
      item.appendChild(icon);
    }
    item.appendChild(element('span', 'result-name', found.name));
    var facts = [found.country, found.language, found.codec, found.bitrate ? found.bitrate + ' kbps' : '']
      .filter(function (fact) { return fact; }).join(' · ');
    item.appendChild(element('span', 'result-facts', facts));
    var station = {
      name: found.name, stream: found.stream, format: found.hls ? 'hls' : 'auto',
      language: found.language || '', description: [found.country, found.codec].filter(Boolean).join(' ')
    };
    item.appendChild(button('播放', function () { site.play(station, null); }, 'play'));
    item.appendChild(button('添加到我的电台', function () {
      add(station, function () { say('已添加：' + station.name); });
    }, 'add'));
    results.appendChild(item);
  }

  return {
    // Only the program's own browser may reach the list: elsewhere (another browser, a site
    // without it) the page shows its catalogue alone.
    load: function (done) {
      site.getJson('/api/stations', function (status, answer) {
        if (status === 403 || status === 404) return done();
        site.list.insertBefore(section, site.list.firstChild);
        site.list.parentNode.appendChild(search);
        if (status === 200 && answer) return show(answer, done);
        say('无法读取我的电台', true);
        done();
      });
    }
  };
};
